#pragma once
// What the rules changed during one tick that players other than the actor
// must see. The tick fills the lists as its steps run and the replication
// forwards them before the tick ends.

#include <cstdint>
#include <utility>
#include <vector>

#include "construction/placed_piece.h"

namespace ilvo {

struct TickChanges {
    std::vector<std::uint32_t> items_changed;  // ground items that appeared or whose quantity changed
    std::vector<std::uint32_t> items_removed;  // ground items that left the ground
    std::vector<std::pair<std::uint16_t, PlacedPiece>> pieces_changed;    // (plot, piece) placed or repaired
    std::vector<std::pair<std::uint16_t, std::uint32_t>> pieces_removed;  // (plot, piece id) dismantled
    std::vector<std::uint32_t> pieces_stored;                             // pieces whose rows a rule wrote
    std::vector<std::uint32_t> machines_touched;                          // kilns whose stores or job changed
};

}  // namespace ilvo
