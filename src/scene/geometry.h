#pragma once
// Small vector, matrix and box types shared by the scene, the collision world
// and the movement step. Plain 32-bit floats, each operation written out in
// one fixed order: both sides must compute the same bits.

#include <array>
#include <cmath>

namespace ilvo {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const Vec3&) const = default;
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Distance in the XZ plane: heights play no part.
inline float horizontal_distance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The straight-line distance, heights included.
inline float distance(Vec3 a, Vec3 b) { return std::sqrt(dot(a - b, a - b)); }

struct Aabb {
    Vec3 min;
    Vec3 max;
};

// Where bounds are accumulated they start inverted, so the first point sets them.
constexpr Aabb EMPTY_AABB{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};

constexpr void grow(Aabb& box, Vec3 p) {
    box.min = {p.x < box.min.x ? p.x : box.min.x, p.y < box.min.y ? p.y : box.min.y, p.z < box.min.z ? p.z : box.min.z};
    box.max = {p.x > box.max.x ? p.x : box.max.x, p.y > box.max.y ? p.y : box.max.y, p.z > box.max.z ? p.z : box.max.z};
}

// The smallest box holding both; an empty box adds nothing.
constexpr void unite(Aabb& box, const Aabb& other) {
    box.min = {other.min.x < box.min.x ? other.min.x : box.min.x, other.min.y < box.min.y ? other.min.y : box.min.y,
               other.min.z < box.min.z ? other.min.z : box.min.z};
    box.max = {other.max.x > box.max.x ? other.max.x : box.max.x, other.max.y > box.max.y ? other.max.y : box.max.y,
               other.max.z > box.max.z ? other.max.z : box.max.z};
}

using Mat4 = std::array<float, 16>;  // column-major

constexpr Mat4 IDENTITY_MAT4{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// A 3 x 3 matrix given by its columns.
struct Mat3 {
    Vec3 c0{1.0f, 0.0f, 0.0f};
    Vec3 c1{0.0f, 1.0f, 0.0f};
    Vec3 c2{0.0f, 0.0f, 1.0f};
};

// Row r of column c is a[r][0] b[0][c] + a[r][1] b[1][c] + a[r][2] b[2][c], summed left to right.
constexpr Vec3 operator*(const Mat3& a, Vec3 v) {
    return {a.c0.x * v.x + a.c1.x * v.y + a.c2.x * v.z, a.c0.y * v.x + a.c1.y * v.y + a.c2.y * v.z,
            a.c0.z * v.x + a.c1.z * v.y + a.c2.z * v.z};
}
constexpr Mat3 operator*(const Mat3& a, const Mat3& b) { return {a * b.c0, a * b.c1, a * b.c2}; }

// Right-handed rotations about +Y, +X and +Z.
inline Mat3 rotation_y(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
}
inline Mat3 rotation_x(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}};
}
inline Mat3 rotation_z(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
}

}  // namespace ilvo
