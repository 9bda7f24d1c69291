#pragma once
// Repairing a worn piece back to its maximum hit points for a share of its
// building cost, in proportion to what it has lost.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ilvo {

// Below this share of the maximum lost, a piece needs no repair.
constexpr float REPAIR_THRESHOLD = 0.01f;
// A full repair would cost this share of the building cost.
constexpr float REPAIR_SHARE = 0.5f;

struct RepairedPiece {
    ItemSlots inventory;
    PlacedPiece piece;
    std::string notice;
};

// For each cost entry, ceil(count × 0.5 × missing) in single precision; entries
// that come to 0 are left out.
std::vector<ItemCount> repair_cost(const std::vector<ItemCount>& cost, float missing);

Result<RepairedPiece> repair_piece(const PieceTable& pieces, const ItemTable& items, const PlacedPiece& piece,
                                   const ItemSlots& inventory);

}  // namespace ilvo
