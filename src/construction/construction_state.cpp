/*
 * Builds the construction state from the database. Stored piece rows are resolved against the
 * piece catalogue and grouped by owning account, and then every chest piece gets its store decoded
 * from the chest_items rows. A row of unknown kind is reported and skipped, while a failed
 * database read ends the load with its error.
 */
#include "construction/construction_state.h"

#include "common/console.h"
#include "db/chests.h"
#include "items/inventory_text.h"

#include <fmt/format.h>

#include <string_view>

namespace ilvo {

std::optional<OwnedPiece> resolve_stored_piece(const StoredPiece& row, const PieceTable& table) {
    const auto type = table.by_id.find(row.kind);
    if (type == table.by_id.end()) {
        console_err(fmt::format("[build] piece {} has unknown kind '{}', ignored", row.id, row.kind));
        return std::nullopt;
    }
    // row.id is narrowed to 32 bits. The catalogue index becomes the piece type, so the type is
    // always a valid index into piece_table.pieces.
    return OwnedPiece{row.account, PlacedPiece{static_cast<std::uint32_t>(row.id), row.hp, type->second, row.ax, row.az,
                                               row.level, row.rot, row.quality}};
}

std::string_view stored_inventory_text(const StoredStores& stores, std::int64_t id) {
    const auto row = stores.find(id);
    return row != stores.end() ? std::string_view(row->second) : std::string_view();
}

void restore_chest(ConstructionState& state, const StoredStores& rows, const ItemTable& items,
                   const PlacedPiece& piece) {
    // A type outside the catalogue is skipped rather than indexed.
    if (piece.type >= state.piece_table.pieces.size()) return;
    const PieceDef& def = state.piece_table.pieces[piece.type];
    if (def.kind != PieceKind::chest) return;
    // A chest with no row reads the empty text and so still gets a store, decoded against
    // def.storage.
    const std::string_view text = stored_inventory_text(rows, static_cast<std::int64_t>(piece.id));
    // If a piece id repeats, the store decoded last is the one kept.
    state.chests.insert_or_assign(piece.id, decode_inventory_text(text, items, def.storage));
}

Result<ConstructionState> load_construction(Database& db, const ItemTable& items, PieceTable piece_table) {
    ConstructionState state;
    state.piece_table = std::move(piece_table);

    Result<std::vector<StoredPiece>> rows = load_plot_pieces(db);
    if (!rows) return std::move(rows).take_error();
    std::size_t piece_count = 0;
    for (const StoredPiece& row : *rows) {
        std::optional<OwnedPiece> resolved = resolve_stored_piece(row, state.piece_table);
        if (!resolved) continue;
        state.pieces_by_owner[resolved->owner].push_back(resolved->piece);
        ++piece_count;
    }

    Result<StoredStores> stores = load_chest_items(db);
    if (!stores) return std::move(stores).take_error();
    // Stores are restored only after all pieces are grouped. Rows whose id matches no resolved
    // chest piece are never read.
    for (const auto& [owner, pieces] : state.pieces_by_owner) {
        for (const PlacedPiece& piece : pieces) restore_chest(state, *stores, items, piece);
    }

    console_out(fmt::format("[build] {} piece types, {} pieces on {} plots, {} chests", state.piece_table.pieces.size(),
                            piece_count, state.pieces_by_owner.size(), state.chests.size()));
    return state;
}

}  // namespace ilvo
