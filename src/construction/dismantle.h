#pragma once
// Taking a piece of the player's own plot down for part of its materials.
// Nothing may rest on it and its store must be empty; its rows go first, in
// one transaction, and only then the piece, its store and its colliders.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "scene/geometry.h"
#include "sim/collision.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ilvo {

struct World;

// Share of the building cost that a piece in full condition gives back.
constexpr float REFUND_SHARE = 0.5f;

struct DismantledPiece {
    ItemSlots inventory;
    std::string notice;
};

struct DismantleOutcome {
    ItemSlots inventory;
    std::uint16_t plot = 0;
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

// Whether the piece's chest store, or its kiln's stores or job, holds anything.
bool piece_store_not_empty(const World& world, std::uint32_t piece_id);

// On success the database, the World and the collision world no longer hold
// the piece; a failed delete leaves all of them as they were.
Result<DismantleOutcome> dismantle_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                           CollisionWorld& collision, const Vec3& feet, std::uint32_t piece_id);

}  // namespace ilvo
