#pragma once
// Whether a player stands near enough to a piece to work on it: measured from
// the piece's slot on its plot, across and up to the height of its level.

#include "construction/placed_piece.h"
#include "scene/geometry.h"
#include "scene/zone.h"

namespace ilvo {

constexpr float PIECE_REACH = 9.0f;
constexpr float PIECE_REACH_VERTICAL = 6.5f;

// Within 9 m horizontally of the slot and 6.5 m of its level's height; NaN is out of reach.
bool piece_in_reach(const PlacedPiece& piece, const PlotCorner& corner, const Vec3& feet);

// The same rule with other distances: `horizontal` from the slot, `vertical`
// from its level's height.
bool piece_within(const PlacedPiece& piece, const PlotCorner& corner, const Vec3& feet, float horizontal,
                  float vertical);

}  // namespace ilvo
