#pragma once
// Taking a piece of the player's own plot down for part of its materials.
// Nothing may rest on it and its store must be empty; its rows go first, in
// one transaction with the player's inventory, and only then the piece, its
// store and its colliders.

#include "common/result.h"
#include "game/actor.h"
#include "sim/collision.h"

#include <cstdint>

namespace ilvo {

struct World;

struct DismantleOutcome {
    PlayerChange player;  // the refund, with the notice
    std::uint16_t plot = 0;
};

// Whether the piece's chest store, or its kiln's stores or job, holds anything.
bool piece_store_not_empty(const World& world, std::uint32_t piece_id);

// On success the database, the World and the collision world no longer hold
// the piece and the player's refund is written; a failed write leaves all of
// them as they were.
Result<DismantleOutcome> dismantle_request(World& world, const Actor& actor, std::uint32_t piece_id,
                                           CollisionWorld& collision);

}  // namespace ilvo
