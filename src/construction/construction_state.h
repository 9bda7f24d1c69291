#pragma once
// The construction part of the world: the piece catalogue, every account's
// pieces (loaded plot or not) and the store of every chest. A piece belongs
// to an account, not to a plot: its slot is relative to whichever plot the
// owner holds, so the building moves with the owner from visit to visit.

#include "common/result.h"
#include "construction/piece_catalog.h"
#include "construction/placed_piece.h"
#include "db/database.h"
#include "db/pieces.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ilvo {

struct ConstructionState {
    PieceTable piece_table;
    // Each list in load order, new pieces appended; every type is a valid index.
    std::unordered_map<std::int64_t, std::vector<PlacedPiece>> pieces_by_owner;
    // Every chest piece has a store here, and nothing else has one.
    std::unordered_map<std::uint32_t, ItemSlots> chests;
    float check_timer = 0.0f;  // seconds toward the next periodic piece check

    bool operator==(const ConstructionState&) const = default;
};

// The chest_items rows: stored inventory text by piece id (a kiln's output
// store under the negated id).
using StoredStores = std::map<std::int64_t, std::string>;

// The stored inventory text under `id`, or the empty text (an empty store)
// when there is no row.
std::string_view stored_inventory_text(const StoredStores& stores, std::int64_t id);

struct OwnedPiece {
    std::int64_t owner = 0;
    PlacedPiece piece;
};

// The row with its kind resolved; a kind the catalogue lacks is reported and
// gives nothing, and the row stays in the database.
std::optional<OwnedPiece> resolve_stored_piece(const StoredPiece& row, const PieceTable& table);

// Puts the store of a chest piece into `state.chests`, read from its row or
// empty; pieces of other kinds are skipped.
void restore_chest(ConstructionState& state, const StoredStores& rows, const ItemTable& items,
                   const PlacedPiece& piece);

// Every account's pieces and the chest stores, read against the piece catalogue.
Result<ConstructionState> load_construction(Database& db, const ItemTable& items, PieceTable piece_table);

}  // namespace ilvo
