/*
 * Derives a piece's hit-point ceiling from its quality and reports current hit points as a
 * percentage of it.
 */
#include "construction/placed_piece.h"

namespace ilvo {

float piece_max_hp(const PieceDef& def, const PlacedPiece& piece) {
    // Quality 50 gives the type's hp; 100 gives 1.5 times.
    return def.hp * (static_cast<float>(piece.quality) / 100.0f + 0.5f);
}

std::uint8_t hp_percent(const PieceTable& table, const PlacedPiece& piece) {
    if (piece.type >= table.pieces.size()) return 100;
    return hp_percent_of(piece.hp, piece_max_hp(table.pieces[piece.type], piece));
}

}  // namespace ilvo
