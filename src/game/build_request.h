#pragma once
// Building one piece on the builder's own plot: place_piece decides, then the
// piece is stored, its row first. Only once the row stands do the store of a
// chest or kiln, the colliders and the owner's list take the piece, so a
// refused row leaves nothing half-built.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "construction/placement.h"
#include "items/item_stack.h"
#include "scene/geometry.h"
#include "sim/collision.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <span>

namespace ilvo {

struct World;

struct BuildOutcome {
    std::uint16_t plot = 0;
    SkillSet skills;
    ItemSlots inventory;
    PlacedPiece piece;  // as stored, with its row id
};

// On success the World (row, store, owner's list) and the collision world
// hold the piece; the player's inventory and skills are the caller's to replace.
Result<BuildOutcome> build_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                   CollisionWorld& collision, const Vec3& feet, std::span<const Vec3> everyone_feet,
                                   const SkillSet& skills, const BuildRequest& request, std::int64_t now);

}  // namespace ilvo
