/*
 * Works out the maximum hit points and the loss of one check once for each type and quality.
 * decay_pieces applies this to a copy. wear_pieces applies it in place and reports changes in the
 * shown percentage. changed_piece_entries instead compares two lists. A piece whose type is
 * outside the table is left untouched by both decay_pieces and wear_pieces.
 */
#include "construction/piece_check.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float SECONDS_PER_HOUR = 3600.0f;

// The larger of the worn value and the last hit point, a NaN giving the
// last hit point as std::fmax does, without its call.
float worn_hp(float hp, const PieceWear::Step& step) {
    const float worn = hp + step.loss;
    // A piece that is already below 1 comes out at 1, not lower.
    return worn >= PIECE_MIN_HP ? worn : PIECE_MIN_HP;
}

}  // namespace

PieceWear::PieceWear(const PieceTable& table, float elapsed)
    : types_(table.pieces.size()), steps_(table.pieces.size() * QUALITIES) {
    PlacedPiece piece;
    for (std::size_t type = 0; type < types_; ++type) {
        for (std::size_t quality = 0; quality < QUALITIES; ++quality) {
            piece.quality = static_cast<std::uint8_t>(quality);
            const float max_hp = piece_max_hp(table.pieces[type], piece);
            // The loss is negative: 2 % of the maximum, times the elapsed seconds, divided by 3600
            // on the next line. For example, a maximum of 500 with 10 s elapsed gives 500 × 0.02 ×
            // 10 / 3600 ≈ 0.028 hit points per check.
            const float loss = max_hp * -PIECE_DECAY_PER_HOUR * elapsed;
            steps_[type * QUALITIES + quality] = Step{max_hp, loss / SECONDS_PER_HOUR};
        }
    }
}

std::vector<PlacedPiece> decay_pieces(std::span<const PlacedPiece> pieces, const PieceTable& table, float elapsed) {
    const PieceWear wear(table, elapsed);
    std::vector<PlacedPiece> result(pieces.begin(), pieces.end());
    for (PlacedPiece& piece : result) {
        if (const PieceWear::Step* step = wear.find(piece)) piece.hp = worn_hp(piece.hp, *step);
    }
    return result;
}

void wear_pieces(std::span<PlacedPiece> pieces, const PieceWear& wear, std::uint16_t plot,
                 std::vector<PlotPieceUpdate>& changed) {
    for (PlacedPiece& piece : pieces) {
        const PieceWear::Step* step = wear.find(piece);
        if (step == nullptr) continue;
        const float hp = worn_hp(piece.hp, *step);
        // Both percentages are taken against the same precomputed max_hp, so only a change in the
        // shown whole percentage is reported.
        const std::uint8_t before = hp_percent_of(piece.hp, step->max_hp);
        piece.hp = hp;
        if (hp_percent_of(hp, step->max_hp) != before) changed.push_back({plot, piece});
    }
}

std::vector<PlotPieceUpdate> changed_piece_entries(std::span<const PlacedPiece> before,
                                                   std::span<const PlacedPiece> after, const PieceTable& table,
                                                   std::uint16_t plot) {
    std::vector<PlotPieceUpdate> changed;
    // Only the common prefix is compared, and pairs are matched by position, not by id. Positions
    // past the shorter list are never reported.
    const std::size_t count = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (hp_percent(table, before[i]) != hp_percent(table, after[i])) changed.push_back({plot, after[i]});
    }
    return changed;
}

}  // namespace ilvo
