/*
 * Packs a slot's float position and command angles into the fixed-point EntityState that snapshots
 * carry, and unpacks coordinates and pitch bytes again; each axis is shifted by its offset so its
 * range starts at zero.
 */
#include "protocol/entity_state.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/numeric.h"

namespace ilvo {

std::uint16_t quantise_coordinate(float value, float offset) {
    const float steps = std::round((value + offset) * POSITION_STEPS_PER_METRE);
    // The int32 saturation keeps a huge step count defined before the clamp: x = 900 m gives (900
    // + 820) x 40 = 68800 steps, stored as 65535.
    return static_cast<std::uint16_t>(std::clamp(saturating_cast<std::int32_t>(steps), 0, 65535));
}

float dequantise_coordinate(std::uint16_t steps, float offset) {
    return static_cast<float>(steps) / POSITION_STEPS_PER_METRE - offset;
}

std::int8_t pitch_byte(std::int16_t pitch) { return static_cast<std::int8_t>(pitch / PITCH_BYTE_DIVISOR); }

float pitch_byte_radians(std::int8_t pitch) {
    return static_cast<float>(pitch * PITCH_BYTE_DIVISOR) * (std::numbers::pi_v<float> / 2.0f) / 32767.0f;
}

EntityState quantise_entity(float x, float eye_y, float z, std::uint16_t yaw, std::int16_t pitch) {
    return EntityState{
        .present = 1,
        .x = quantise_coordinate(x, POSITION_OFFSET_XZ),
        .y = quantise_coordinate(eye_y, POSITION_OFFSET_Y),
        .z = quantise_coordinate(z, POSITION_OFFSET_XZ),
        .yaw = yaw,
        .pitch = pitch_byte(pitch),
    };
}

}  // namespace ilvo
