#pragma once
// Repairing a piece of the player's own plot from within reach.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "items/item_stack.h"
#include "scene/geometry.h"

#include <cstdint>
#include <string>

namespace ilvo {

struct World;

struct RepairOutcome {
    ItemSlots inventory;
    std::uint16_t plot = 0;
    PlacedPiece piece;
    std::string notice;
};

// On success the piece's hit points are changed in the owner's list and
// written; a failed write is printed and left to the next batch save.
Result<RepairOutcome> repair_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                     const Vec3& feet, std::uint32_t piece_id);

}  // namespace ilvo
