/*
 * Distance and clearance tests in the XZ plane for keeping deposits and trees apart from
 * footprints and earlier spots; heights play no part.
 */
#include "scene/clearance.h"

#include <algorithm>
#include <cmath>

namespace ilvo {

float plane_distance(float x, float z, float to_x, float to_z) {
    const float dx = x - to_x;
    const float dz = z - to_z;
    return std::sqrt(dx * dx + dz * dz);
}

bool near_a_footprint(const std::vector<Footprint>& footprints, float x, float z, float margin) {
    // The bounds are strict, so a point exactly at the margin is not near; an empty list gives
    // false.
    return std::any_of(footprints.begin(), footprints.end(), [&](const Footprint& f) {
        return x > f.min_x - margin && x < f.max_x + margin && z > f.min_z - margin && z < f.max_z + margin;
    });
}

bool clear_of_spots(const std::vector<NodeSpot>& spots, float x, float z, float margin) {
    // std::all_of gives true for an empty list, so the first spot placed is always clear.
    return std::all_of(spots.begin(), spots.end(),
                       [&](const NodeSpot& s) { return plane_distance(x, z, s.x, s.z) > s.radius + margin; });
}

}  // namespace ilvo
