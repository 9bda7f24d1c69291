#pragma once
// The movement step of the tick: every body moves by the shared movement
// step, in slot order. A bot takes one step of its walk; a human takes the
// commands its client queued, as many as its movement credit allows: one a
// tick steadily, and after a stall of the network up to MOVEMENT_CREDIT_CAP
// at once, never more on average than the tick rate.

#include "server/player_slot.h"
#include "sim/collision.h"

namespace ilvo {

constexpr float MOVEMENT_CREDIT_CAP = 8.0f;

void move_bodies(Players& players, const CollisionWorld& world);

}  // namespace ilvo
