#pragma once
// What the rules of one tick changed that other players must see: filled by
// the steps that change ground items, pieces and kilns, forwarded by the
// replication passes before the tick ends.

#include <cstdint>
#include <vector>

#include "construction/piece_check.h"

namespace ilvo {

struct PieceRemoval {
    std::uint16_t plot = 0;
    std::uint32_t piece_id = 0;

    bool operator==(const PieceRemoval&) const = default;
};

struct TickChanges {
    std::vector<std::uint32_t> items_changed;  // ground items added or changed
    std::vector<std::uint32_t> items_removed;
    std::vector<PlotPieceUpdate> pieces_changed;  // placed, repaired or worn pieces as they now stand
    std::vector<PieceRemoval> pieces_removed;
    std::vector<std::uint32_t> machines_touched;  // kilns whose panel must be refreshed this tick
};

}  // namespace ilvo
