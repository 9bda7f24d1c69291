#pragma once
// The material folders of the city and of the building pieces, each with the
// recipe of its surface.

#include <string>
#include <vector>

#include "asset_gen/surface.h"

namespace ilvo::assets {

struct MaterialRecipe {
    std::string folder;
    Surface (*make)(int size);
};

// Every folder under "textures/", in a fixed order.
const std::vector<MaterialRecipe>& city_materials();

// Ground and debris.
Surface asphalt(int size);
Surface concrete_floor_damaged(int size);
Surface concrete_debris(int size);
Surface rubble(int size);
Surface dry_ground(int size);
Surface dry_ground_rocks(int size);
Surface brown_mud(int size);
Surface rock_boulder_dry(int size);

// Walls and building pieces.
Surface worn_plaster_wall(int size);
Surface red_brick_plaster_patch(int size);
Surface rough_plaster_broken(int size);
Surface concrete_wall(int size);
Surface broken_brick_wall(int size);
Surface weathered_planks(int size);

}  // namespace ilvo::assets
