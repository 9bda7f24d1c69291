/*
 * Tests a player's distance to a piece's slot on its plot, across and in height, against a reach
 * limit.
 */
#include "construction/piece_reach.h"

#include "construction/placement.h"

#include <cmath>

namespace ilvo {

bool piece_in_reach(const PlacedPiece& piece, const PlotCorner& corner, const Vec3& feet) {
    return piece_within(piece, corner, feet, PIECE_REACH, PIECE_REACH_VERTICAL);
}

bool piece_within(const PlacedPiece& piece, const PlotCorner& corner, const Vec3& feet, float horizontal,
                  float vertical) {
    const Vec3 anchor{static_cast<float>(piece.ax) + corner.x, 0.0f, static_cast<float>(piece.az) + corner.z};
    const float distance = horizontal_distance(anchor, feet);
    // Height counts from the level's base, 3 m per level, so a piece at level 2 measures from 6 m.
    const float rise = std::fabs(static_cast<float>(piece.level) * LEVEL_HEIGHT - feet.y);
    return distance <= horizontal && rise <= vertical;
}

}  // namespace ilvo
