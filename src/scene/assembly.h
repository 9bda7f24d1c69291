#pragma once
// The whole scene as client and server build it at start: the city, the
// building pieces' meshes, the build ghost's material, the prop models and
// the street furniture with the dead trees' node spots. Every random value
// comes from fixed seeds in a fixed order, so both sides get the same props,
// collider boxes and node spots.

#include "scene/scene.h"

#include <string_view>

namespace ilvo {

// Never fails: texture files are only named (the client decodes them), and a
// model that cannot be loaded is reported and left out. Prints the
// "Scene: ..." statistics line.
Scene build_scene(std::string_view assets_dir);

// What the game rules use of a scene, copied: the layout (colliders, mounds,
// footprints, node spots, start pose), the materials, the texture cache, the
// piece meshes and the ghost's material; no geometry, draws, textures or
// models. A hosted server takes this from the client's scene instead of
// generating its own.
Scene scene_for_rules(const Scene& scene);

// The server's reduction of its own scene to scene_for_rules, releasing the rest.
void strip_render_data(Scene& scene);

}  // namespace ilvo
