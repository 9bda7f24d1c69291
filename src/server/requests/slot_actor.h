#pragma once
// A player slot as the world rules see it, and what a rule's outcome changes
// in it.

#include "game/actor.h"
#include "scene/geometry.h"

namespace ilvo {

struct PlayerSlot;

// The pose with its eye height lowered to the feet.
Vec3 feet_of(const PlayerSlot& slot);

// The slot's account (0 without one), inventory, skills, feet and facing.
Actor actor_of(const PlayerSlot& slot);

// Keeps the rule's inventory and, when it trained one, its skills, which
// then are due to the client.
void keep_player_change(PlayerSlot& slot, PlayerChange change);

}  // namespace ilvo
