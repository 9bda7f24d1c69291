#pragma once
// The raw materials outside the city square: clay mounds and clusters of
// boulders, clear of the buildings, of each other and of the rubble heaps.

#include "scene/city_materials.h"
#include "scene/scene.h"

#include <vector>

namespace ilvo {

// Places the deposits from their own stream: clay mounds join mounds, the
// boulders' geometry and one collider per cluster join the scene. Returns the
// deposits' spots, all clay deposits before all stone deposits.
std::vector<NodeSpot> build_outskirts(Scene& scene, std::vector<Mound>& mounds, const CityMaterials& materials);

}  // namespace ilvo
