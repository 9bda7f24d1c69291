#include "construction/piece_check.h"

#include "game/world.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float SECONDS_PER_HOUR = 3600.0f;

}  // namespace

std::vector<PlacedPiece> decay_pieces(std::span<const PlacedPiece> pieces, const PieceTable& table, float elapsed) {
    std::vector<PlacedPiece> result(pieces.begin(), pieces.end());
    for (PlacedPiece& piece : result) {
        if (piece.type >= table.pieces.size()) continue;
        const float loss = piece_max_hp(table.pieces[piece.type], piece) * -PIECE_DECAY_PER_HOUR * elapsed;
        piece.hp = std::fmax(piece.hp + loss / SECONDS_PER_HOUR, PIECE_MIN_HP);
    }
    return result;
}

std::vector<PlotPieceUpdate> changed_piece_entries(std::span<const PlacedPiece> before,
                                                   std::span<const PlacedPiece> after, const PieceTable& table,
                                                   std::uint16_t plot) {
    std::vector<PlotPieceUpdate> changed;
    const std::size_t count = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (hp_percent(table, before[i]) != hp_percent(table, after[i])) changed.push_back({plot, after[i]});
    }
    return changed;
}

std::vector<PlotPieceUpdate> tick_piece_checks(World& world, float dt) {
    ConstructionState& construction = world.construction;
    construction.check_timer += dt;
    if (construction.check_timer < PIECE_CHECK_INTERVAL) return {};
    // The whole accumulated time wears the pieces; nothing is carried over.
    const float elapsed = construction.check_timer;
    construction.check_timer = 0.0f;

    std::vector<PlotPieceUpdate> updates;
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        const PlotSlot& holder = world.plot_slots[slot];
        if (holder.kind != PlotSlotKind::player) continue;
        const auto owned = construction.pieces_by_owner.find(holder.account);
        if (owned == construction.pieces_by_owner.end()) continue;
        std::vector<PlacedPiece> decayed = decay_pieces(owned->second, construction.piece_table, elapsed);
        const std::vector<PlotPieceUpdate> changed = changed_piece_entries(
            owned->second, decayed, construction.piece_table, static_cast<std::uint16_t>(slot));
        updates.insert(updates.end(), changed.begin(), changed.end());
        owned->second = std::move(decayed);
    }
    return updates;
}

}  // namespace ilvo
