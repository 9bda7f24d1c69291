/*
 * Finds the kilns whose plot is held by a player right now by walking every plot slot through
 * plot_pieces_at_slot, which yields nothing for slots not held by a player. A piece counts only
 * when it also has an entry in the production machine map.
 */
#include "game/loaded_machines.h"

#include "game/plot_pieces.h"
#include "game/world.h"

namespace ilvo {

std::vector<LoadedMachine> loaded_machines(const World& world) {
    const PieceTable& table = world.construction.piece_table;
    std::vector<LoadedMachine> kilns;
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        for (const PlacedPiece& piece : plot_pieces_at_slot(world, slot)) {
            // Only kiln pieces have a machine state: the kind is the cheap test
            // on plots of 1500 pieces each, and the map confirms it.
            const bool kiln = piece.type < table.pieces.size() && table.pieces[piece.type].kind == PieceKind::kiln;
            if (!kiln || !world.production.machines.contains(piece.id)) continue;
            kilns.push_back(LoadedMachine{world.plot_slots[slot].account, static_cast<std::uint16_t>(slot), piece});
        }
    }
    return kilns;
}

std::optional<LoadedMachine> find_loaded_piece(const World& world, std::uint32_t piece_id) {
    // The map lookup rejects unknown ids before the scan over every loaded plot; the scan itself
    // does not test the piece kind.
    if (!world.production.machines.contains(piece_id)) return std::nullopt;
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        for (const PlacedPiece& piece : plot_pieces_at_slot(world, slot)) {
            if (piece.id == piece_id) {
                return LoadedMachine{world.plot_slots[slot].account, static_cast<std::uint16_t>(slot), piece};
            }
        }
    }
    return std::nullopt;
}

}  // namespace ilvo
