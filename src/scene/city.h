#pragma once
// The derelict city from fixed seeds: ground, plots, the central square,
// 150 ruined buildings, rubble heaps with debris, clay mounds and stone
// clusters, with the colliders, footprints, mounds and node spots the game
// rules take from it. Client and server both run it; it reads no file.

#include "scene/scene.h"

#include <string_view>

namespace ilvo {

// Appends the city to the scene: materials, textures, vertices, indices,
// draws, collider boxes and node spots; replaces its footprints and mounds.
// assets_dir only names the texture files the client will decode.
void build_world(Scene& scene, std::string_view assets_dir);

}  // namespace ilvo
