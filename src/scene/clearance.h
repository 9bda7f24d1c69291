#pragma once
// How deposits and trees keep their distance from what the outskirts already
// hold: the buildings' footprints and the node spots taken before them.

#include "scene/scene.h"

#include <vector>

namespace ilvo {

// Distance from (x, z) to (to_x, to_z) in the XZ plane.
float plane_distance(float x, float z, float to_x, float to_z);

// Whether (x, z) lies strictly within margin of some footprint's rectangle.
bool near_a_footprint(const std::vector<Footprint>& footprints, float x, float z, float margin);

// Whether (x, z) lies farther than margin beyond the radius of every spot.
bool clear_of_spots(const std::vector<NodeSpot>& spots, float x, float z, float margin);

}  // namespace ilvo
