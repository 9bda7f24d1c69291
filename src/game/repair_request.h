#pragma once
// Repairing a piece of the player's own plot from within reach.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "game/actor.h"

#include <cstdint>

namespace ilvo {

struct World;

struct RepairOutcome {
    PlayerChange player;  // the materials taken, with the notice
    std::uint16_t plot = 0;
    PlacedPiece piece;  // as repaired
};

// The piece's new hit points are written with the player's inventory before
// they stand in the owner's list; a failed write refuses the repair with
// "Erro ao salvar: {}" and changes nothing.
Result<RepairOutcome> repair_request(World& world, const Actor& actor, std::uint32_t piece_id);

}  // namespace ilvo
