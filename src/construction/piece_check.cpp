#include "construction/piece_check.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float SECONDS_PER_HOUR = 3600.0f;

}  // namespace

std::vector<PlacedPiece> decay_pieces(std::span<const PlacedPiece> pieces, const PieceTable& table, float elapsed) {
    std::vector<PlacedPiece> result(pieces.begin(), pieces.end());
    for (PlacedPiece& piece : result) {
        if (piece.type >= table.pieces.size()) continue;
        const float loss = piece_max_hp(table.pieces[piece.type], piece) * -PIECE_DECAY_PER_HOUR * elapsed;
        piece.hp = std::fmax(piece.hp + loss / SECONDS_PER_HOUR, PIECE_MIN_HP);
    }
    return result;
}

std::vector<PlotPieceUpdate> changed_piece_entries(std::span<const PlacedPiece> before,
                                                   std::span<const PlacedPiece> after, const PieceTable& table,
                                                   std::uint16_t plot) {
    std::vector<PlotPieceUpdate> changed;
    const std::size_t count = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (hp_percent(table, before[i]) != hp_percent(table, after[i])) changed.push_back({plot, after[i]});
    }
    return changed;
}

}  // namespace ilvo
