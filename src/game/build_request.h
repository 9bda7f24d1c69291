#pragma once
// Building one piece on the builder's own plot: place_piece decides, then the
// piece is stored, its row first with the builder's inventory and skills.
// Only once they stand do the store of a chest or kiln, the colliders and the
// owner's list take the piece, so a refused write leaves nothing half-built.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "construction/placement.h"
#include "game/actor.h"
#include "scene/geometry.h"
#include "sim/collision.h"

#include <cstdint>
#include <span>

namespace ilvo {

struct World;

struct BuildOutcome {
    PlayerChange player;  // materials taken, the building skill trained; no notice
    std::uint16_t plot = 0;
    PlacedPiece piece;  // as stored, with its row id
};

// `everyone_feet` are the feet of every occupied player slot, the builder's
// included. On success the World (row, store, owner's list) and the
// collision world hold the piece.
Result<BuildOutcome> build_request(World& world, const Actor& actor, const BuildRequest& request,
                                   CollisionWorld& collision, std::span<const Vec3> everyone_feet, std::int64_t now);

}  // namespace ilvo
