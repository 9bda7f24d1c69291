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

// The server's reduction to what the game rules use: drops the geometry, the
// draws, the textures and the models; keeps materials, the texture cache,
// piece meshes, colliders, mounds, footprints and node spots.
void strip_render_data(Scene& scene);

}  // namespace ilvo
