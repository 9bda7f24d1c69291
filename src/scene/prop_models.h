#pragma once
// The street furniture's glTF models, loaded once into the scene: geometry
// baked into its lists in model space, materials added, each model stored by
// name. The server loads them too: the placed props' collider boxes come from
// their bounds.

#include "scene/scene.h"

#include <array>
#include <string_view>

namespace ilvo {

// In loading order; each name is also its model's folder.
constexpr std::array<std::string_view, 16> PROP_MODEL_NAMES{
    "covered_car",
    "concrete_road_barrier",
    "concrete_road_barrier_02",
    "metal_trash_can",
    "old_tyre",
    "barrel_stove",
    "street_lamp_01",
    "utility_box_02",
    "trashbag",
    "cardboard_box_01",
    "dead_tree_trunk_02",
    "fire_hydrant",
    "rusted_wheel_rim_01",
    "cement_bag",
    "water_manhole_cover",
    "exterior_aircon_unit",
};

// Every model of the list from assets_dir/models/{name}/{name}.gltf.
void load_prop_models(Scene& scene, std::string_view assets_dir);

// The model folder/{name}.gltf stored under name. A document or buffer that
// cannot be read is reported on standard error and leaves the scene
// unchanged; a primitive that cannot be drawn or reaches past its data is
// left out.
void load_prop_model(Scene& scene, std::string_view folder, std::string_view name);

}  // namespace ilvo
