/*
 * Lists the kilns that sit on loaded plots by walking every plot slot and the pieces
 * `plot_pieces_at_slot` yields for it. A piece counts as a kiln only when the production state
 * holds a machine under its id. Both lookups build a `LoadedKiln` from the slot's account as owner
 * and the slot index narrowed to 16 bits.
 */
#include "production/loaded_kilns.h"

#include "construction/plot_pieces.h"
#include "game/world.h"

namespace ilvo {

std::vector<LoadedKiln> loaded_kilns(const World& world) {
    std::vector<LoadedKiln> kilns;
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        for (const PlacedPiece& piece : plot_pieces_at_slot(world, slot)) {
            // Pieces with no machine state, such as walls or chests, are skipped here.
            if (!world.production.machines.contains(piece.id)) continue;
            kilns.push_back(LoadedKiln{world.plot_slots[slot].account, static_cast<std::uint16_t>(slot), piece});
        }
    }
    return kilns;
}

std::optional<LoadedKiln> find_loaded_piece(const World& world, std::uint32_t piece_id) {
    // Ids with no machine state return at once, without walking every slot.
    if (!world.production.machines.contains(piece_id)) return std::nullopt;
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        for (const PlacedPiece& piece : plot_pieces_at_slot(world, slot)) {
            // The first loaded piece with the id wins; the search stops there.
            if (piece.id == piece_id) {
                return LoadedKiln{world.plot_slots[slot].account, static_cast<std::uint16_t>(slot), piece};
            }
        }
    }
    return std::nullopt;
}

std::string_view kiln_station(const PieceTable& pieces, const PlacedPiece& piece) {
    return piece.type < pieces.pieces.size() ? std::string_view(pieces.pieces[piece.type].id) : std::string_view();
}

}  // namespace ilvo
