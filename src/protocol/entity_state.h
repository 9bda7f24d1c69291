#pragma once
// The quantised state of one player slot as snapshots carry it: 2.5 cm steps
// over -820 to about 818 m on X and Z and -20 to about 1618 m in height, the
// 16-bit yaw of the movement command and a pitch byte.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ilvo {

constexpr std::size_t MAX_PLAYER_SLOTS = 512;

constexpr float POSITION_OFFSET_XZ = 820.0f;
constexpr float POSITION_OFFSET_Y = 20.0f;
constexpr float POSITION_STEPS_PER_METRE = 40.0f;
// A 16-bit pitch becomes a byte by this divisor (-127 to 127).
constexpr int PITCH_BYTE_DIVISOR = 258;

struct EntityState {
    std::uint16_t present = 0;  // 1 when the slot holds a player or bot
    std::uint16_t x = 0;
    std::uint16_t y = 0;  // eye height
    std::uint16_t z = 0;
    std::uint16_t yaw = 0;
    std::int8_t pitch = 0;

    bool is_present() const { return present != 0; }
    bool operator==(const EntityState&) const = default;
};

// One state per player slot; an absent slot is the all-zero state.
using EntityStates = std::array<EntityState, MAX_PLAYER_SLOTS>;

// clamp(round((value + offset) x 40), 0, 65535), halves away from zero; NaN gives 0.
std::uint16_t quantise_coordinate(float value, float offset);
float dequantise_coordinate(std::uint16_t steps, float offset);

// The 16-bit pitch of a movement command divided by 258, truncated toward zero.
std::int8_t pitch_byte(std::int16_t pitch);
// The pitch byte back in radians.
float pitch_byte_radians(std::int8_t pitch);

// A present state from a slot's position (eye height as y) and its last command's angles.
EntityState quantise_entity(float x, float eye_y, float z, std::uint16_t yaw, std::int16_t pitch);

}  // namespace ilvo
