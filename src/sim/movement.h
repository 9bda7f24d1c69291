#pragma once
// The one movement rule of the game, shared by the server, the client's
// prediction and offline play.

#include <cstdint>

namespace ilvo {

// Bits of InputCommand::buttons; other bits are ignored.
constexpr std::uint8_t BUTTON_FORWARD = 1;
constexpr std::uint8_t BUTTON_BACK = 2;
constexpr std::uint8_t BUTTON_LEFT = 4;
constexpr std::uint8_t BUTTON_RIGHT = 8;
constexpr std::uint8_t BUTTON_SPRINT = 16;

// One movement command; 5 bytes on the wire.
struct InputCommand {
    std::uint8_t buttons = 0;
    std::uint16_t yaw = 0;   // a full turn is 65536; 0 looks along -Z
    std::int16_t pitch = 0;  // pitch / (pi/2) * 32767; not used by the step
    bool operator==(const InputCommand&) const = default;
};

constexpr float EYE_HEIGHT = 1.7f;
// A body is blocked only by what lies between STEP_OVER above its feet and
// HEAD_ROOM above its eyes: lower ledges are stepped onto.
constexpr float STEP_OVER = 0.35f;
constexpr float HEAD_ROOM = 0.1f;
// Bodies stay within +-WORLD_LIMIT m on X and Z.
constexpr float WORLD_LIMIT = 773.0f;

// A walking body; y is always feet + EYE_HEIGHT after a step.
struct MoveState {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float feet = 0.0f;
    bool operator==(const MoveState&) const = default;
};

// True when every coordinate is a number: a pose that comes from outside the
// program is refused otherwise.
bool is_finite(const MoveState& state);

class CollisionWorld;

// Advances a body by one 1/60 s step. Single precision in a fixed order, so
// the client's prediction gives the server's bits.
MoveState step_movement(const MoveState& state, const InputCommand& command, const CollisionWorld& world);

}  // namespace ilvo
