#pragma once
// Pieces wear while their owner is in the game: every 10 s of accumulated
// time the pieces of plots held by players lose 2 % of their maximum per
// hour, never below 1 hit point. Only a change of the percentage clients see
// is reported. Nothing collapses; hit points fall nowhere else.

#include "construction/placed_piece.h"

#include <cstddef>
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

// What one check of `elapsed` seconds does to a piece of each type and
// quality, worked out once for all the pieces it wears: a full world has
// hundreds of thousands of them and a few dozen kinds of wear.
class PieceWear {
public:
    PieceWear(const PieceTable& table, float elapsed);

    struct Step {
        float max_hp = 0.0f;
        float loss = 0.0f;  // hit points one check takes, already per check
    };
    // Nothing for a type outside the table.
    const Step* find(const PlacedPiece& piece) const {
        if (piece.type >= types_) return nullptr;
        return &steps_[std::size_t{piece.type} * QUALITIES + piece.quality];
    }

private:
    static constexpr std::size_t QUALITIES = 256;
    std::size_t types_ = 0;
    std::vector<Step> steps_;  // by type, then quality
};

// The list with `elapsed` seconds of wear; same length and order.
std::vector<PlacedPiece> decay_pieces(std::span<const PlacedPiece> pieces, const PieceTable& table, float elapsed);

// Wears the pieces where they stand, as decay_pieces does, and appends
// (plot, worn piece) for each whose hp_percent changed, in list order.
void wear_pieces(std::span<PlacedPiece> pieces, const PieceWear& wear, std::uint16_t plot,
                 std::vector<PlotPieceUpdate>& changed);

// (plot, new piece) for each position whose hp_percent differs, in list order.
std::vector<PlotPieceUpdate> changed_piece_entries(std::span<const PlacedPiece> before,
                                                   std::span<const PlacedPiece> after, const PieceTable& table,
                                                   std::uint16_t plot);

}  // namespace ilvo
