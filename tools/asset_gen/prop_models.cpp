/*
 * Lists the prop model names with the functions that build them; the name, not the function name,
 * sets the folder and file stem, as street_lamp_01 built by street_lamp shows.
 */
#include "asset_gen/prop_models.h"

namespace ilvo::assets {

const std::vector<ModelRecipe>& prop_models() {
    // Built once on the first call; initialisation of a function-local static is thread-safe in
    // C++11 and later.
    static const std::vector<ModelRecipe> recipes = {
        {"covered_car", covered_car},
        {"concrete_road_barrier", concrete_road_barrier},
        {"concrete_road_barrier_02", concrete_road_barrier_02},
        {"metal_trash_can", metal_trash_can},
        {"old_tyre", old_tyre},
        {"barrel_stove", barrel_stove},
        {"street_lamp_01", street_lamp},
        {"utility_box_02", utility_box},
        {"trashbag", trashbag},
        {"cardboard_box_01", cardboard_box},
        {"dead_tree_trunk_02", dead_tree_trunk},
        {"fire_hydrant", fire_hydrant},
        {"rusted_wheel_rim_01", rusted_wheel_rim},
        {"cement_bag", cement_bag},
        {"water_manhole_cover", water_manhole_cover},
        {"exterior_aircon_unit", exterior_aircon_unit},
    };
    return recipes;
}

}  // namespace ilvo::assets
