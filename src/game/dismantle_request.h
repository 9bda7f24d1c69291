#pragma once
// Taking a piece of the player's own plot down for part of its materials.
// Nothing may rest on it and its store must be empty; its rows go first, in
// one transaction, and only then the piece, its store and its colliders.

#include "common/result.h"
#include "items/item_stack.h"
#include "scene/geometry.h"
#include "sim/collision.h"

#include <cstdint>
#include <string>

namespace ilvo {

struct World;

struct DismantleOutcome {
    ItemSlots inventory;
    std::uint16_t plot = 0;
    std::string notice;
};

// Whether the piece's chest store, or its kiln's stores or job, holds anything.
bool piece_store_not_empty(const World& world, std::uint32_t piece_id);

// On success the database, the World and the collision world no longer hold
// the piece; a failed delete leaves all of them as they were.
Result<DismantleOutcome> dismantle_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                           CollisionWorld& collision, const Vec3& feet, std::uint32_t piece_id);

}  // namespace ilvo
