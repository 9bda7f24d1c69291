#include "construction/placed_piece.h"

#include "common/numeric.h"

#include <algorithm>
#include <cmath>

namespace ilvo {

float piece_max_hp(const PieceDef& def, const PlacedPiece& piece) {
    return def.hp * (static_cast<float>(piece.quality) / 100.0f + 0.5f);
}

std::uint8_t hp_percent(const PieceTable& table, const PlacedPiece& piece) {
    if (piece.type >= table.pieces.size()) return 100;
    const float share = piece.hp / piece_max_hp(table.pieces[piece.type], piece);
    // Converted before clamping, so a type of 0 hit points (NaN or infinite
    // share) still gives a percentage the message can carry.
    const std::int32_t percent = saturating_cast<std::int32_t>(std::round(share * 100.0f));
    return static_cast<std::uint8_t>(std::clamp(percent, 1, 100));
}

}  // namespace ilvo
