/*
 * Moves one walking body by one fixed step. The command's yaw becomes forward and right vectors,
 * and the pressed buttons sum them into a wish direction, which is normalized and scaled by walk
 * or sprint speed. The move is tried on X and then on Z against the body test, clamped to the
 * world limit, and the feet then ease toward the ground height found there.
 */
#include "sim/movement.h"

#include "sim/collision.h"

#include <cmath>

namespace ilvo {
namespace {

constexpr float STEP_SECONDS = 0.016666668f;
constexpr float WALK_SPEED = 3.8f;
constexpr float SPRINT_SPEED = 7.5f;
constexpr float YAW_TO_RADIANS = 9.58738e-5f;  // 2 pi / 65536
// Fraction of the gap between the feet and the ground closed in each step.
constexpr float GROUND_EASING = 0.18126929f;
// After rising toward higher ground, the feet end at most 0.25 below it.
constexpr float DEEPEST_SINK = -0.25f;

float clamp_to_world(float v) {
    if (v < -WORLD_LIMIT) return -WORLD_LIMIT;
    if (v > WORLD_LIMIT) return WORLD_LIMIT;
    return v;
}

}  // namespace

bool is_finite(const MoveState& state) {
    return std::isfinite(state.x) && std::isfinite(state.y) && std::isfinite(state.z) && std::isfinite(state.feet);
}

MoveState step_movement(const MoveState& state, const InputCommand& command, const CollisionWorld& world) {
    const float angle = static_cast<float>(command.yaw) * YAW_TO_RADIANS;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Dividing by the computed length gives unit vectors within float rounding. At yaw 0, s = 0
    // and c = 1, so forward is (0, -1) and right is (1, 0).
    const float n = std::sqrt(c * c + s * s);
    const float k = 1.0f / n;
    const float forward_x = s * k;
    const float forward_z = (-c) * k;
    const float right_x = c * k;
    const float right_z = s * k;

    // x - v equals x + (-v) exactly, so back and left add the negated vectors.
    float wish_x = 0.0f;
    float wish_z = 0.0f;
    const auto add_when = [&](std::uint8_t button, float vx, float vz) {
        if ((command.buttons & button) == 0) return;
        wish_x = wish_x + vx;
        wish_z = wish_z + vz;
    };
    add_when(BUTTON_FORWARD, forward_x, forward_z);
    add_when(BUTTON_BACK, -forward_x, -forward_z);
    add_when(BUTTON_RIGHT, right_x, right_z);
    add_when(BUTTON_LEFT, -right_x, -right_z);

    // Diagonals move as fast as straight lines; opposite keys cancel.
    float dx = wish_x;
    float dz = wish_z;
    // Forward plus right at yaw 0 gives wish (1, -1) and m = 2. At walking speed each axis then
    // moves 0.7071 × 3.8 / 60 ≈ 0.0448, while straight ahead moves 0.0633.
    const float m = wish_x * wish_x + wish_z * wish_z;
    if (m > 0.0f) {
        const float speed = (command.buttons & BUTTON_SPRINT) ? SPRINT_SPEED : WALK_SPEED;
        const float r = 1.0f / std::sqrt(m);
        dx = ((wish_x * r) * speed) * STEP_SECONDS;
        dz = ((wish_z * r) * speed) * STEP_SECONDS;
    }

    const float bottom = STEP_OVER + state.feet;
    // A body reaches from the step height above its feet to the head room above its eyes.
    const float top = (state.feet + EYE_HEIGHT) + HEAD_ROOM;
    float x = state.x;
    float z = state.z;
    // One axis at a time, so a body slides along the wall that stops the other.
    if (!body_blocked(world, x + dx, z, bottom, top)) x = x + dx;
    // Z is tested with the already updated x.
    if (!body_blocked(world, x, z + dz, bottom, top)) z = z + dz;
    x = clamp_to_world(x);
    z = clamp_to_world(z);

    const float g = ground_height(world, x, z, state.feet);
    // Feet at 0 with ground at 1 give f ≈ 0.181, which the next lines raise to 0.75. Ground below
    // the feet gives f > g, so the body only eases down.
    float f = (g - state.feet) * GROUND_EASING + state.feet;
    if (f < g) {
        const float lowest = g + DEEPEST_SINK;
        if (lowest > f) f = lowest;
    }
    return MoveState{x, f + EYE_HEIGHT, z, f};
}

}  // namespace ilvo
