#pragma once
// The little vector algebra the generators need: points, normals, colours.

#include "scene/geometry.h"

#include <algorithm>
#include <cmath>

namespace ilvo::assets {

using ilvo::cross;
using ilvo::dot;
using ilvo::Vec2;
using ilvo::Vec3;

// Packed as glTF stores them: two or three floats, nothing between.
static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12);

constexpr Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }

inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) {
    const float n = length(a);
    return n > 0.0f ? a * (1.0f / n) : Vec3{0.0f, 1.0f, 0.0f};
}

constexpr float lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
constexpr float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
constexpr float smoothstep(float edge0, float edge1, float v) {
    const float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

constexpr float PI = 3.14159265f;

}  // namespace ilvo::assets
