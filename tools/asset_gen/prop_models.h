#pragma once
// The street furniture of the city: 16 prop models, in the order the scene
// loads them. Each is built in metres with +Y up, centred on the origin in X
// and Z and resting on y = 0.

#include <string>
#include <vector>

#include "asset_gen/model.h"

namespace ilvo::assets {

struct ModelRecipe {
    std::string name;  // folder and file stem under "models/"
    Model (*build)();
};

const std::vector<ModelRecipe>& prop_models();

// Street furniture.
Model covered_car();
Model concrete_road_barrier();
Model concrete_road_barrier_02();
Model street_lamp();
Model utility_box();
Model fire_hydrant();
Model water_manhole_cover();
Model exterior_aircon_unit();

// Loose objects.
Model metal_trash_can();
Model old_tyre();
Model barrel_stove();
Model trashbag();
Model cardboard_box();
Model dead_tree_trunk();
Model rusted_wheel_rim();
Model cement_bag();

}  // namespace ilvo::assets
