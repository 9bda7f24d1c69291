#pragma once
// Small vector and box types shared by the scene, the collision world and
// the movement step. Plain 32-bit floats: both sides must compute the same bits.

namespace ilvo {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Aabb {
    Vec3 min;
    Vec3 max;
};

// Where bounds are accumulated they start inverted, so the first point sets them.
constexpr Aabb EMPTY_AABB{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};

}  // namespace ilvo
