#pragma once
// The kilns that can work and be used right now: those on a plot held by
// their owner. Every other kiln keeps its state until the owner is back.

#include "construction/placed_piece.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ilvo {

struct World;

struct LoadedMachine {
    std::int64_t owner = 0;
    std::uint16_t plot = 0;
    PlacedPiece piece;
};

// Plot slots in index order, each owner's pieces in list order.
std::vector<LoadedMachine> loaded_machines(const World& world);

// The kiln with this id, when its plot is loaded.
std::optional<LoadedMachine> find_loaded_piece(const World& world, std::uint32_t piece_id);

}  // namespace ilvo
