#pragma once
// The insides of a building: the rubble-covered slab at ground level, the
// remains of its upper floors, sometimes a fallen slab, and one rubble heap.

#include "scene/buildings.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/walls.h"

#include <vector>

namespace ilvo {

// The grid of roughly 1 m floor cells inside a building's walls.
struct FloorGrid {
    float xa = 0.0f;  // inner extents
    float xb = 0.0f;
    float za = 0.0f;
    float zb = 0.0f;
    int nx = 1;
    int nz = 1;
    float dx = 0.0f;  // cell sizes
    float dz = 0.0f;
};

FloorGrid floor_grid(const Building& building);

// Whether cell (cx, cz) of storey st still stands; cells outside the grid never do.
bool floor_cell_present(const Building& building, const FloorGrid& grid, int st, int cx, int cz);

// Continues the building's stream where its walls left it: the ground slab,
// upper floors up to the highest wall top, the fallen slab and the interior
// heap (appended to mounds).
void build_floors(const Building& building, float max_top, Lcg& stream, BuildingBuilders& builders,
                  std::vector<Mound>& mounds);

}  // namespace ilvo
