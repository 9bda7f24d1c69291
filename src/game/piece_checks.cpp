/*
 * Accumulates tick time until it reaches PIECE_CHECK_INTERVAL. It then wears the pieces of each
 * plot held by a player by the whole accumulated time and returns the resulting updates, each
 * tagged with its plot slot.
 */
#include "game/piece_checks.h"

#include "game/world.h"

namespace ilvo {

std::vector<PlotPieceUpdate> tick_piece_checks(World& world, float dt) {
    ConstructionState& construction = world.construction;
    construction.check_timer += dt;
    if (construction.check_timer < PIECE_CHECK_INTERVAL) return {};
    // The whole accumulated time wears the pieces; nothing is carried over.
    const float elapsed = construction.check_timer;
    construction.check_timer = 0.0f;

    const PieceWear wear(construction.piece_table, elapsed);
    std::vector<PlotPieceUpdate> updates;
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        const PlotSlot& holder = world.plot_slots[slot];
        // Vacant and non-player slots are skipped, so the pieces of owners who hold no plot do not
        // wear.
        if (holder.kind != PlotSlotKind::player) continue;
        const auto owned = construction.pieces_by_owner.find(holder.account);
        if (owned == construction.pieces_by_owner.end()) continue;
        wear_pieces(owned->second, wear, static_cast<std::uint16_t>(slot), updates);
    }
    return updates;
}

}  // namespace ilvo
