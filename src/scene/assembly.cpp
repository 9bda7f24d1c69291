#include "scene/assembly.h"

#include "common/console.h"
#include "scene/city.h"
#include "scene/piece_meshes.h"
#include "scene/prop_models.h"
#include "scene/street_props.h"

#include <fmt/format.h>

namespace ilvo {

Scene build_scene(std::string_view assets_dir) {
    Scene scene;
    build_world(scene, assets_dir);
    build_piece_meshes(scene, assets_dir);
    scene.ghost_material = add_ghost_material(scene);
    load_prop_models(scene, assets_dir);

    // One stream across the stages: the first street prop's draws follow the last lamp's.
    Lcg stream = Lcg::from_seed(STREET_SEED);
    place_street_lamps(scene, stream);
    place_street_props(scene, stream);
    const std::vector<NodeSpot> trees = place_dead_trees(scene, stream);
    scene.node_spots.insert(scene.node_spots.end(), trees.begin(), trees.end());

    scene.start_pose = StartPose{0.0f, 1.7f, 30.0f, 0.0f};
    console_out(fmt::format("Scene: {} vertices, {} triangles, {} draws, {} materials, {} textures",
                            scene.vertices.size(), scene.indices.size() / 3, scene.draws.size(), scene.materials.size(),
                            scene.textures.size()));
    return scene;
}

Scene scene_for_rules(const Scene& scene) {
    Scene kept;
    static_cast<SceneLayout&>(kept) = scene;
    kept.materials = scene.materials;
    kept.texture_cache = scene.texture_cache;
    kept.piece_meshes = scene.piece_meshes;
    kept.ghost_material = scene.ghost_material;
    return kept;
}

void strip_render_data(Scene& scene) {
    // Assigning a fresh scene releases the memory of the lists it drops,
    // which clear() would keep.
    scene = scene_for_rules(scene);
}

}  // namespace ilvo
