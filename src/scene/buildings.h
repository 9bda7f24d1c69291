#pragma once
// The ruined buildings of the outskirts: rectangles, storeys and decay drawn
// from the placement stream, outside the square around the city.

#include "scene/random.h"
#include "scene/scene.h"

#include <cstdint>
#include <vector>

namespace ilvo {

struct Building {
    float x0 = 0.0f;  // corner with the smaller coordinates
    float z0 = 0.0f;
    float x1 = 0.0f;  // opposite corner
    float z1 = 0.0f;
    std::int32_t storeys = 1;  // 1 to 4
    float decay = 0.0f;        // 0.45 to 0.95: how much of the upper walls has fallen
    std::uint32_t id = 0;      // 1 for the first building placed
};

struct BuildingPlacement {
    std::vector<Building> buildings;
    int tries = 0;  // accepted and rejected
};

BuildingPlacement place_buildings();

Footprint footprint_of(const Building& building);

// Index into the four wall materials of the city.
int wall_material_number(const Building& building);

// Floor to floor; a building stands storeys x 3.4 + 0.6 m high.
constexpr float STOREY_HEIGHT = 3.4f;

float building_height(const Building& building);

// The stream of one building's walls, fallen slab and interior mound.
Lcg building_stream(const Building& building);

}  // namespace ilvo
