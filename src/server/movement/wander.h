#pragma once
// How a bot walks: towards a waypoint on the street grid, turning at most
// 0.05 rad per tick, and choosing another waypoint when it arrives or has
// been stuck for 90 ticks. Its random values come from its own stream of the
// world generator's linear congruential generator, seeded by its slot.

#include <cstdint>
#include <utility>

#include "scene/geometry.h"
#include "sim/movement.h"

namespace ilvo {

struct WanderState {
    std::uint64_t rng = 0;  // the generator's state after the last draw
    Vec3 waypoint{};        // y always 0
    float yaw = 0.0f;       // facing, radians, not wrapped
    Vec3 check{};           // where the body stood at the last stuck test
    std::int32_t ticks_since_check = 0;
    bool sprint = false;  // kept for the current waypoint
};

// The state of a bot spawned into `slot` at `spawn`: its first waypoint,
// drawn from the seed slot × 7919 XOR 0x9e3779b9, facing yaw 0.
WanderState first_wander_state(std::uint16_t slot, const MoveState& spawn);

// One tick of walking: the new state and the command that moves the body.
std::pair<WanderState, InputCommand> npc_wander_step(const WanderState& state, const MoveState& pose);

}  // namespace ilvo
