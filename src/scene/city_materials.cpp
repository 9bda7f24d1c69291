/*
 * Loads the thirteen materials of the generated city through load_pbr_material, one call each in a
 * fixed order, and returns their indices grouped in a CityMaterials. Each of the four wall
 * materials also carries its metres per texture repeat, which the wall builder reads. The only
 * change made to a loaded material is a darker base colour for one plaster.
 */
#include "scene/city_materials.h"

#include "scene/materials.h"

namespace ilvo {

CityMaterials load_city_materials(Scene& scene, std::string_view assets_dir) {
    CityMaterials m;
    m.asphalt = load_pbr_material(scene, assets_dir, "asphalt_02");
    m.concrete_floor = load_pbr_material(scene, assets_dir, "concrete_floor_damaged_01");
    // wall_material_number picks one of these four slots, 0 to 3, per building.
    m.walls[0] = {load_pbr_material(scene, assets_dir, "worn_plaster_wall"), 3.0f};
    m.walls[1] = {load_pbr_material(scene, assets_dir, "red_brick_plaster_patch_02"), 1.8f};
    m.walls[2] = {load_pbr_material(scene, assets_dir, "rough_plaster_broken"), 2.5f};
    m.walls[3] = {load_pbr_material(scene, assets_dir, "concrete_wall_008"), 4.0f};
    // The plaster texture is too bright as it is.
    scene.materials[m.walls[2].material].base_color = {0.78f, 0.76f, 0.74f, 1.0f};
    m.broken_brick = load_pbr_material(scene, assets_dir, "broken_brick_wall");
    m.concrete_debris = load_pbr_material(scene, assets_dir, "concrete_debris");
    m.rubble = load_pbr_material(scene, assets_dir, "rubble");
    m.dry_ground = load_pbr_material(scene, assets_dir, "dry_ground_01");
    m.dry_ground_rocks = load_pbr_material(scene, assets_dir, "dry_ground_rocks");
    m.brown_mud = load_pbr_material(scene, assets_dir, "brown_mud_02");
    m.rock_boulder = load_pbr_material(scene, assets_dir, "rock_boulder_dry");
    return m;
}

}  // namespace ilvo
