#pragma once
// Taking a piece down for part of its materials: nothing may rest on it, its
// store must be empty and the refund must fit the inventory. Decided on
// copies; the request that applies it is the world's.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ilvo {

// Share of the building cost that a piece in full condition gives back.
constexpr float REFUND_SHARE = 0.5f;

struct DismantledPiece {
    ItemSlots inventory;
    std::string notice;
};

// hp / max hit points, within 0 to 1.
float piece_condition(const PieceDef& def, const PlacedPiece& piece);

// For each cost entry, floor(count × 0.5 × condition) in single precision at
// the piece's quality; entries that come to 0 are left out.
std::vector<ItemStack> dismantle_refund(const std::vector<ItemCount>& cost, float condition, std::uint8_t quality);

// Support, type, store and room for the refund, in that order.
Result<DismantledPiece> dismantle_piece(const PieceTable& pieces, const ItemTable& items,
                                        std::span<const PlacedPiece> owner_pieces, const PlacedPiece& piece,
                                        bool store_not_empty, const ItemSlots& inventory);

}  // namespace ilvo
