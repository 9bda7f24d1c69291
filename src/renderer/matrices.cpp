/*
 * Implements the frame's float matrix maths on column-major arrays, read through at(column, row).
 * look_at and perspective_reverse_z build the camera matrices. cascade_place snaps a point ahead
 * of the camera to whole texels of the light view, and cascade_matrix builds an orthographic box
 * around that snapped place. frustum_planes extracts clip-space planes from any such product, and
 * aabb_in_frustum tests boxes against them.
 */
#include "renderer/matrices.h"

#include <cmath>

#include "common/numeric.h"

namespace ilvo {
namespace {

// Callers must keep both column and row within 0..3; the index is not checked.
constexpr float at(const Mat4& m, int column, int row) { return m[static_cast<std::size_t>(column * 4 + row)]; }

Vec3 normalize(Vec3 v) {
    const float length = std::sqrt(dot(v, v));
    // For a zero vector the reciprocal length is infinite, so the result is not finite.
    return v * (1.0f / length);
}

}  // namespace

Mat4 mat4_mul(const Mat4& a, const Mat4& b) {
    Mat4 product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // Each element is a row of a times a column of b, so b applies first. mat4_mul(proj,
            // view) takes a point through view and then through proj.
            for (int k = 0; k < 4; ++k) sum += at(a, k, row) * at(b, column, k);
            product[static_cast<std::size_t>(column * 4 + row)] = sum;
        }
    }
    return product;
}

Vec4 mat4_transform(const Mat4& m, const Vec4& v) {
    Vec4 result{};
    for (int row = 0; row < 4; ++row) {
        // The result is the dot product of row `row` of m with v.
        result[static_cast<std::size_t>(row)] =
            at(m, 0, row) * v[0] + at(m, 1, row) * v[1] + at(m, 2, row) * v[2] + at(m, 3, row) * v[3];
    }
    return result;
}

Mat4 mat4_inverse(const Mat4& m) {
    // Cofactors from the 2 x 2 minors of the upper and lower row pairs.
    const float a00 = at(m, 0, 0), a01 = at(m, 0, 1), a02 = at(m, 0, 2), a03 = at(m, 0, 3);
    const float a10 = at(m, 1, 0), a11 = at(m, 1, 1), a12 = at(m, 1, 2), a13 = at(m, 1, 3);
    const float a20 = at(m, 2, 0), a21 = at(m, 2, 1), a22 = at(m, 2, 2), a23 = at(m, 2, 3);
    const float a30 = at(m, 3, 0), a31 = at(m, 3, 1), a32 = at(m, 3, 2), a33 = at(m, 3, 3);

    // a<c><r> is the element at column c, row r. b00 to b05 are the six 2 x 2 minors of columns 0
    // and 1, and b06 to b11 are those of columns 2 and 3.
    const float b00 = a00 * a11 - a01 * a10;
    const float b01 = a00 * a12 - a02 * a10;
    const float b02 = a00 * a13 - a03 * a10;
    const float b03 = a01 * a12 - a02 * a11;
    const float b04 = a01 * a13 - a03 * a11;
    const float b05 = a02 * a13 - a03 * a12;
    const float b06 = a20 * a31 - a21 * a30;
    const float b07 = a20 * a32 - a22 * a30;
    const float b08 = a20 * a33 - a23 * a30;
    const float b09 = a21 * a32 - a22 * a31;
    const float b10 = a21 * a33 - a23 * a31;
    const float b11 = a22 * a33 - a23 * a32;

    // Laplace expansion: each term multiplies a minor of columns 0–1 by its complementary minor of
    // columns 2–3, with the matching sign.
    const float determinant = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
    const float s = 1.0f / determinant;

    // The elements are written in the same column-major order as the input.
    return {
        (a11 * b11 - a12 * b10 + a13 * b09) * s, (a02 * b10 - a01 * b11 - a03 * b09) * s,
        (a31 * b05 - a32 * b04 + a33 * b03) * s, (a22 * b04 - a21 * b05 - a23 * b03) * s,
        (a12 * b08 - a10 * b11 - a13 * b07) * s, (a00 * b11 - a02 * b08 + a03 * b07) * s,
        (a32 * b02 - a30 * b05 - a33 * b01) * s, (a20 * b05 - a22 * b02 + a23 * b01) * s,
        (a10 * b10 - a11 * b08 + a13 * b06) * s, (a01 * b08 - a00 * b10 - a03 * b06) * s,
        (a30 * b04 - a31 * b02 + a33 * b00) * s, (a21 * b02 - a20 * b04 - a23 * b00) * s,
        (a11 * b07 - a10 * b09 - a12 * b06) * s, (a00 * b09 - a01 * b07 + a02 * b06) * s,
        (a31 * b01 - a30 * b03 - a32 * b00) * s, (a20 * b03 - a21 * b01 + a22 * b00) * s,
    };
}

Vec3 camera_forward(float yaw, float pitch) {
    const float cos_pitch = std::cos(pitch);
    // A yaw of pi/2 with pitch 0 gives (1, 0, 0), looking along +X. A pitch of pi/2 gives (0, 1,
    // 0), looking straight up.
    return {std::sin(yaw) * cos_pitch, std::sin(pitch), -std::cos(yaw) * cos_pitch};
}

Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up) {
    const Vec3 f = normalize(target - eye);
    const Vec3 s = normalize(cross(f, up));
    const Vec3 u = cross(s, f);
    // s, u and -f become the matrix's rows, and the last column is the eye expressed in that basis
    // and negated. f is negated because the view looks down -Z.
    return {
        s.x,          u.x,          -f.x,        0.0f,  //
        s.y,          u.y,          -f.y,        0.0f,  //
        s.z,          u.z,          -f.z,        0.0f,  //
        -dot(s, eye), -dot(u, eye), dot(f, eye), 1.0f,
    };
}

Mat4 perspective_reverse_z(float vertical_fov, float aspect, float near, float far) {
    const float t = std::tan(vertical_fov * 0.5f);
    Mat4 m{};
    m[0] = 1.0f / (aspect * t);
    // The negative value flips y for Vulkan, and m[11] = -1 places -z_view into w.
    m[5] = -1.0f / t;
    m[10] = near / (far - near);
    m[11] = -1.0f;
    // z_view = -near maps to depth 1: (-n² + nf) / (f - n) / n = 1. z_view = -far maps to depth 0.
    m[14] = near * far / (far - near);
    return m;
}

Mat4 orthographic(float left, float right, float bottom, float top, float near, float far) {
    Mat4 m{};
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -1.0f / (far - near);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    // z_view = -near maps to n/(f-n) - n/(f-n) = 0, and z_view = -far maps to 1.
    m[14] = -near / (far - near);
    m[15] = 1.0f;
    return m;
}

namespace {

// A rotation only, with the eye at the origin, looking along -sun_direction with +Y as up.
Mat4 light_view_of(Vec3 sun_direction) { return look_at({}, -normalize(sun_direction), {0.0f, 1.0f, 0.0f}); }

}  // namespace

CascadePlace cascade_place(Vec3 sun_direction, Vec3 camera_position, Vec3 forward, float half_width, float resolution) {
    const Vec3 centre = camera_position + forward * (0.45f * half_width);
    const Vec4 c = mat4_transform(light_view_of(sun_direction), {centre.x, centre.y, centre.z, 1.0f});
    // The texel size is in metres. A half-width of 12 m over 2048 texels gives 24/2048, about
    // 0.0117 m.
    const float texel = 2.0f * half_width / resolution;
    // Saturated: a plain conversion of a camera far out, or not a number, is undefined.
    return {saturating_cast<std::int32_t>(std::floor(c[0] / texel)),
            saturating_cast<std::int32_t>(std::floor(c[1] / texel)), c[2]};
}

Mat4 cascade_matrix(Vec3 sun_direction, const CascadePlace& place, float half_width, float resolution) {
    // A whole number of texels, as a float it is the floor the place was taken from.
    const float texel = 2.0f * half_width / resolution;
    // Multiplying the stored column and row back by the texel size gives the snapped centre, and
    // the box extends half_width either side of it.
    const float x0 = static_cast<float>(place.column) * texel;
    const float y0 = static_cast<float>(place.row) * texel;
    // The depth range reaches 300 m plus the half-width on each side, so 720 m each way for the
    // 420 m cascade.
    const float depth_reach = 300.0f + half_width;
    // near and far are distances along -Z, so passing -depth ± reach centres the range on view z =
    // depth. z = depth + reach maps to 0, and depth - reach maps to 1.
    const Mat4 projection = orthographic(x0 - half_width, x0 + half_width, y0 - half_width, y0 + half_width,
                                         -place.depth - depth_reach, -place.depth + depth_reach);
    return mat4_mul(projection, light_view_of(sun_direction));
}

Mat4 cascade_light_matrix(Vec3 sun_direction, Vec3 camera_position, Vec3 forward, float half_width, float resolution) {
    return cascade_matrix(sun_direction, cascade_place(sun_direction, camera_position, forward, half_width, resolution),
                          half_width, resolution);
}

// The full clip volume, with x and y each in -1..1.
FrustumPlanes frustum_planes(const Mat4& m) { return frustum_planes(m, -1.0f, 1.0f, -1.0f, 1.0f); }

FrustumPlanes frustum_planes(const Mat4& m, float x_low, float x_high, float y_low, float y_high) {
    // row(r) turns row r of m into a plane, so its dot product with (x, y, z, 1) is clip component
    // r.
    const auto row = [&](int r) { return Plane{at(m, 0, r), at(m, 1, r), at(m, 2, r), at(m, 3, r)}; };
    const Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Inside where low <= row / w and row / w <= high; with bounds of -1 and 1
    // these are the sums and differences of rows, to the bit.
    const auto above = [&](const Plane& r, float low) {
        return Plane{r[0] - low * r3[0], r[1] - low * r3[1], r[2] - low * r3[2], r[3] - low * r3[3]};
    };
    const auto below = [&](const Plane& r, float high) {
        return Plane{high * r3[0] - r[0], high * r3[1] - r[1], high * r3[2] - r[2], high * r3[3] - r[3]};
    };
    // The last two planes are z >= 0 and z <= w, which bound depth to 0..1 whichever end is near.
    return {above(r0, x_low), below(r0, x_high), above(r1, y_low), below(r1, y_high), r2, below(r2, 1.0f)};
}

bool aabb_in_frustum(const FrustumPlanes& planes, const Aabb& box) {
    for (const Plane& p : planes) {
        // Picks the box corner furthest along the plane's normal. If even that corner is behind
        // the plane, the whole box is outside.
        const float x = p[0] >= 0.0f ? box.max.x : box.min.x;
        const float y = p[1] >= 0.0f ? box.max.y : box.min.y;
        const float z = p[2] >= 0.0f ? box.max.z : box.min.z;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0.0f) return false;
    }
    return true;
}

}  // namespace ilvo
