#include "main/draws/mat4_ops.h"

#include <cmath>

namespace ilvo {
namespace {

Vec3 column(const Mat4& m, int c) { return {m[c * 4 + 0], m[c * 4 + 1], m[c * 4 + 2]}; }

void set_column(Mat4& m, int c, Vec3 v) {
    m[c * 4 + 0] = v.x;
    m[c * 4 + 1] = v.y;
    m[c * 4 + 2] = v.z;
}

// m's upper 3 x 3 times the vector (the w row is carried separately).
Vec3 combine(const Mat4& m, Vec3 v) { return column(m, 0) * v.x + column(m, 1) * v.y + column(m, 2) * v.z; }

// The w entries of m x (v, 0): zero for the affine matrices used here, kept
// anyway so a general m multiplies correctly.
float combine_w(const Mat4& m, Vec3 v) { return m[3] * v.x + m[7] * v.y + m[11] * v.z; }

}  // namespace

Mat4 mat4_translate(const Mat4& m, Vec3 v) {
    Mat4 r = m;
    set_column(r, 3, combine(m, v) + column(m, 3));
    r[15] = combine_w(m, v) + m[15];
    return r;
}

Mat4 mat4_rotate(const Mat4& m, float angle, Vec3 axis) {
    const float length = std::sqrt(dot(axis, axis));
    const Vec3 a = axis * (1.0f / length);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    const Vec3 r0{t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y};
    const Vec3 r1{t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x};
    const Vec3 r2{t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c};
    Mat4 r = m;
    set_column(r, 0, combine(m, r0));
    set_column(r, 1, combine(m, r1));
    set_column(r, 2, combine(m, r2));
    r[3] = combine_w(m, r0);
    r[7] = combine_w(m, r1);
    r[11] = combine_w(m, r2);
    return r;
}

Mat4 mat4_scale(const Mat4& m, Vec3 s) {
    Mat4 r = m;
    for (int row = 0; row < 4; ++row) {
        r[0 * 4 + row] = m[0 * 4 + row] * s.x;
        r[1 * 4 + row] = m[1 * 4 + row] * s.y;
        r[2 * 4 + row] = m[2 * 4 + row] * s.z;
    }
    return r;
}

}  // namespace ilvo
