/*
 * Lists the city's material recipes, each name paired with its recipe function. The table is a
 * function-local static built on the first call and returned by reference on every call, so all
 * callers share one vector.
 */
#include "asset_gen/city_materials.h"

namespace ilvo::assets {

const std::vector<MaterialRecipe>& city_materials() {
    static const std::vector<MaterialRecipe> recipes = {
        {"asphalt_02", asphalt},
        {"concrete_floor_damaged_01", concrete_floor_damaged},
        {"worn_plaster_wall", worn_plaster_wall},
        {"red_brick_plaster_patch_02", red_brick_plaster_patch},
        {"rough_plaster_broken", rough_plaster_broken},
        {"concrete_wall_008", concrete_wall},
        {"broken_brick_wall", broken_brick_wall},
        {"concrete_debris", concrete_debris},
        {"rubble", rubble},
        {"dry_ground_01", dry_ground},
        {"dry_ground_rocks", dry_ground_rocks},
        {"brown_mud_02", brown_mud},
        {"rock_boulder_dry", rock_boulder_dry},
        {"weathered_planks", weathered_planks},
    };
    return recipes;
}

}  // namespace ilvo::assets
