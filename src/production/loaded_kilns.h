#pragma once
// The kilns that can work and be used right now: those on a plot held by
// their owner. Every other kiln keeps its state until the owner is back.

#include "construction/piece_catalog.h"
#include "construction/placed_piece.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ilvo {

struct World;

struct LoadedKiln {
    std::int64_t owner = 0;
    std::uint16_t plot = 0;
    PlacedPiece piece;
};

// Plot slots in index order, each owner's pieces in list order.
std::vector<LoadedKiln> loaded_kilns(const World& world);

// The kiln with this id, when its plot is loaded.
std::optional<LoadedKiln> find_loaded_piece(const World& world, std::uint32_t piece_id);

// The piece type's id, which recipes name as their station; empty for a type
// outside the catalogue.
std::string_view kiln_station(const PieceTable& pieces, const PlacedPiece& piece);

}  // namespace ilvo
