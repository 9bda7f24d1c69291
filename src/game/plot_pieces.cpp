/*
 * Resolves the pieces of a plot slot through its player holder's entry in pieces_by_owner. Finding
 * a player's own piece, adding or removing a plot's colliders, and collecting and saving the hp of
 * every loaded piece all build on that lookup.
 */
#include "game/plot_pieces.h"

#include "common/console.h"
#include "construction/piece_geometry.h"
#include "game/world.h"

#include <fmt/format.h>

namespace ilvo {

// Out-of-range, non-player and pieceless slots all give an empty span. The span points into the
// owner's vector and stays valid only while that vector is unchanged.
std::span<const PlacedPiece> plot_pieces_at_slot(const World& world, std::size_t slot) {
    if (slot >= world.plot_slots.size()) return {};
    const PlotSlot& holder = world.plot_slots[slot];
    if (holder.kind != PlotSlotKind::player) return {};
    const auto pieces = world.construction.pieces_by_owner.find(holder.account);
    if (pieces == world.construction.pieces_by_owner.end()) return {};
    return pieces->second;
}

Result<OwnPiece> find_own_piece(const World& world, std::int64_t account, std::uint32_t piece_id) {
    const std::optional<std::uint16_t> plot = find_occupant_slot(world.plot_slots, PlotSlot::player(account));
    if (!plot) return Error{"Você não tem lote carregado"};
    for (const PlacedPiece& piece : plot_pieces_at_slot(world, *plot)) {
        if (piece.id == piece_id) return OwnPiece{*plot, piece};
    }
    return Error{"Só o dono pode mexer nesta peça"};
}

void load_plot_colliders(const World& world, std::size_t slot, CollisionWorld& collision, bool add) {
    const std::span<const PlacedPiece> pieces = plot_pieces_at_slot(world, slot);
    if (pieces.empty()) return;
    const PlotCorner& corner = world.plot_corners[slot];
    const PieceTable& table = world.construction.piece_table;
    for (const PlacedPiece& piece : pieces) {
        // Removal goes by piece id for every piece, while adding skips pieces whose type is
        // outside the table.
        if (!add) {
            remove_piece_colliders(collision, piece.id);
        } else if (piece.type < table.pieces.size()) {
            // Bounds are placed in world space using the plot corner's x and z.
            PieceBounds bounds = piece_bounds(table.pieces[piece.type], piece, corner.x, corner.z);
            add_piece_colliders(collision, piece.id, std::move(bounds.boxes), std::move(bounds.surfaces));
        }
    }
}

std::vector<PieceHp> loaded_piece_hp_rows(const World& world) {
    std::vector<PieceHp> rows;
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        for (const PlacedPiece& piece : plot_pieces_at_slot(world, slot)) rows.push_back(PieceHp{piece.id, piece.hp});
    }
    return rows;
}

void flush_piece_hp(World& world) {
    const std::vector<PieceHp> rows = loaded_piece_hp_rows(world);
    // A failed save is only printed; the rows are not kept for a retry.
    if (Status saved = save_piece_hp(world.db, rows); !saved) {
        console_err(fmt::format("[db] save pieces: {}", saved.error()));
    }
}

}  // namespace ilvo
