#pragma once
// The camera and shadow maths of a frame: 4 x 4 column-major matrices
// (element (column c, row r) at c * 4 + r), the reverse-Z projection, the
// cascade light matrices and frustum tests. No device here: plain tests
// cover it.

#include <array>
#include <cstdint>

#include "scene/geometry.h"

namespace ilvo {

using Vec4 = std::array<float, 4>;

// a x b: b applies first.
Mat4 mat4_mul(const Mat4& a, const Mat4& b);

// M x (x, y, z, w).
Vec4 mat4_transform(const Mat4& m, const Vec4& v);

// The general inverse by cofactors, scaled by the reciprocal determinant;
// a singular matrix is not checked for.
Mat4 mat4_inverse(const Mat4& m);

// (sin yaw cos pitch, sin pitch, -cos yaw cos pitch): yaw 0 looks along -Z.
Vec3 camera_forward(float yaw, float pitch);

// Right-handed view from `eye` looking at `target`.
Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up);

// Right-handed perspective with `near` at depth 1 and `far` at depth 0, y
// flipped for Vulkan's downward y axis.
Mat4 perspective_reverse_z(float vertical_fov, float aspect, float near, float far);

// Right-handed orthographic projection to depth 0..1, no y flip.
Mat4 orthographic(float left, float right, float bottom, float top, float near, float far);

// Where a shadow cascade lies in a light view without translation: the
// column and row of the texel its centre is snapped to, and the light-space
// depth its depth range is centred on.
struct CascadePlace {
    std::int32_t column = 0;
    std::int32_t row = 0;
    float depth = 0.0f;
};

// The place of a cascade of half-width `half_width` metres, `resolution`
// texels across, centred ahead of the camera. A column or row beyond the
// 32-bit range is its nearer end, and one that is not a number is 0.
CascadePlace cascade_place(Vec3 sun_direction, Vec3 camera_position, Vec3 forward, float half_width, float resolution);

// The light view-projection of a cascade at `place`.
Mat4 cascade_matrix(Vec3 sun_direction, const CascadePlace& place, float half_width, float resolution);

// The light view-projection of one shadow cascade of half-width
// `half_width` metres, `resolution` texels across. Its origin is snapped to
// whole texels of a light view without translation, so the cascade stays
// steady while the camera moves within a texel.
Mat4 cascade_light_matrix(Vec3 sun_direction, Vec3 camera_position, Vec3 forward, float half_width, float resolution);

// Plane (a, b, c, d): a point is inside when a x + b y + c z + d >= 0.
using Plane = std::array<float, 4>;
using FrustumPlanes = std::array<Plane, 6>;

// Left, right, bottom, top, near and far of clip = m x point, with depth 0 to 1.
FrustumPlanes frustum_planes(const Mat4& m);

// The same for the part of the clip volume with x / w in `x_low` to
// `x_high` and y / w in `y_low` to `y_high`.
FrustumPlanes frustum_planes(const Mat4& m, float x_low, float x_high, float y_low, float y_high);

// False only when the box lies wholly outside one plane.
bool aabb_in_frustum(const FrustumPlanes& planes, const Aabb& box);

}  // namespace ilvo
