#pragma once
// Meshes of the mounds and the debris strewn on rubble heaps, and the
// resource-node spots of the heaps.

#include "scene/city_materials.h"
#include "scene/scene.h"

#include <cstdint>
#include <vector>

namespace ilvo {

constexpr int MOUND_MESH_VERTICES = 201;  // centre and 10 rings of 20
constexpr int MOUND_MESH_INDICES = 1140;  // 380 triangles

// Number of debris boxes on a rubble heap.
int debris_count(const Mound& mound);

// Appends the draws of every mound in order: a ring mesh for each, and for a
// rubble heap its concrete and brick debris.
void build_mound_meshes(Scene& scene, const std::vector<Mound>& mounds, const CityMaterials& materials);

// Appends a debris-heap spot for each rubble heap, in mound order.
void add_rubble_spots(std::vector<NodeSpot>& spots, const std::vector<Mound>& mounds);

}  // namespace ilvo
