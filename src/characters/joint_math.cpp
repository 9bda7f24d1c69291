/*
 * Float quaternion helpers and the conversion between a translation, rotation and scale and a
 * column-major 4 x 4 matrix, used by clip baking and pose evaluation. Column c occupies indices 4c
 * to 4c + 3, with the translation at 12 to 14. decompose reverses mat4_from_trs for matrices
 * without shear.
 */
#include "characters/joint_math.h"

#include <cmath>

namespace ilvo {

Quat quat_multiply(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat quat_conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

float quat_dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat quat_normalize(const Quat& q) {
    const float n = std::sqrt(quat_dot(q, q));
    // A zero, NaN or infinite length gives the identity instead of NaN components.
    if (!(n > 0.0f) || !std::isfinite(n)) return Quat{};
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quat quat_negate(const Quat& q) { return {-q.x, -q.y, -q.z, -q.w}; }

Quat quat_nlerp(const Quat& a, Quat b, float w) {
    // Flipping b when the dot is negative keeps the blend on the shorter way round.
    if (quat_dot(a, b) < 0.0f) b = quat_negate(b);
    const float v = 1.0f - w;
    return quat_normalize({v * a.x + w * b.x, v * a.y + w * b.y, v * a.z + w * b.z, v * a.w + w * b.w});
}

// Expects a unit quaternion; each rotation column is multiplied by its axis scale.
Mat4 mat4_from_trs(Vec3 t, const Quat& q, Vec3 s) {
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    Mat4 m{};
    m[0] = (1.0f - 2.0f * (y * y + z * z)) * s.x;
    m[1] = 2.0f * (x * y + z * w) * s.x;
    m[2] = 2.0f * (x * z - y * w) * s.x;
    m[4] = 2.0f * (x * y - z * w) * s.y;
    m[5] = (1.0f - 2.0f * (x * x + z * z)) * s.y;
    m[6] = 2.0f * (y * z + x * w) * s.y;
    m[8] = 2.0f * (x * z + y * w) * s.z;
    m[9] = 2.0f * (y * z - x * w) * s.z;
    m[10] = (1.0f - 2.0f * (x * x + y * y)) * s.z;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    m[15] = 1.0f;
    return m;
}

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

// The branch follows the largest of the trace and the diagonal entries so that s stays well away
// from zero. Example: identity columns give trace 3, s = 4 and (0, 0, 0, 1).
Quat quat_from_columns(Vec3 c0, Vec3 c1, Vec3 c2) {
    const float trace = c0.x + c1.y + c2.z;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(c1.z - c2.y) / s, (c2.x - c0.z) / s, (c0.y - c1.x) / s, 0.25f * s};
    } else if (c0.x > c1.y && c0.x > c2.z) {
        const float s = std::sqrt(1.0f + c0.x - c1.y - c2.z) * 2.0f;
        q = {0.25f * s, (c1.x + c0.y) / s, (c2.x + c0.z) / s, (c1.z - c2.y) / s};
    } else if (c1.y > c2.z) {
        const float s = std::sqrt(1.0f + c1.y - c0.x - c2.z) * 2.0f;
        q = {(c1.x + c0.y) / s, 0.25f * s, (c2.y + c1.z) / s, (c2.x - c0.z) / s};
    } else {
        const float s = std::sqrt(1.0f + c2.z - c0.x - c1.y) * 2.0f;
        q = {(c2.x + c0.z) / s, (c2.y + c1.z) / s, 0.25f * s, (c0.y - c1.x) / s};
    }
    return quat_normalize(q);
}

Trs decompose(const Mat4& m) {
    const Vec3 c0{m[0], m[1], m[2]};
    const Vec3 c1{m[4], m[5], m[6]};
    const Vec3 c2{m[8], m[9], m[10]};
    Trs out;
    out.translation = {m[12], m[13], m[14]};
    out.scale = {length(c0), length(c1), length(c2)};
    // A negative determinant is given to the x scale so the remaining columns form a proper
    // rotation.
    if (dot(c0, cross(c1, c2)) < 0.0f) out.scale.x = -out.scale.x;
    // A zero-length column is left as it is rather than divided by zero.
    const auto unit = [](Vec3 c, float s) { return s != 0.0f ? c * (1.0f / s) : c; };
    out.rotation = quat_from_columns(unit(c0, out.scale.x), unit(c1, out.scale.y), unit(c2, out.scale.z));
    return out;
}

}  // namespace ilvo
