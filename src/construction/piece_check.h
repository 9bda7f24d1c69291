#pragma once
// Pieces wear while their owner is in the game: every 10 s of accumulated
// time the pieces of plots held by players lose 2 % of their maximum per
// hour, never below 1 hit point. Only a change of the percentage clients see
// is reported. Nothing collapses; hit points fall nowhere else.

#include "construction/placed_piece.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ilvo {

constexpr float PIECE_CHECK_INTERVAL = 10.0f;  // seconds
constexpr float PIECE_DECAY_PER_HOUR = 0.02f;  // of the maximum hit points
constexpr float PIECE_MIN_HP = 1.0f;

// A piece as it now stands on a plot slot, for the clients that have the plot loaded.
struct PlotPieceUpdate {
    std::uint16_t plot = 0;
    PlacedPiece piece;

    bool operator==(const PlotPieceUpdate&) const = default;
};

// The list with `elapsed` seconds of wear; same length and order.
std::vector<PlacedPiece> decay_pieces(std::span<const PlacedPiece> pieces, const PieceTable& table, float elapsed);

// (plot, new piece) for each position whose hp_percent differs, in list order.
std::vector<PlotPieceUpdate> changed_piece_entries(std::span<const PlacedPiece> before,
                                                   std::span<const PlacedPiece> after, const PieceTable& table,
                                                   std::uint16_t plot);

}  // namespace ilvo
