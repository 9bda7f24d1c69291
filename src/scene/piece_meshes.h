#pragma once
// The building pieces' meshes, one per kind in each of the four piece
// materials, generated once so that placed pieces are drawn by reference,
// and the untextured blended material of the build ghost.

#include "scene/scene.h"

#include <cstdint>
#include <string_view>

namespace ilvo {

// Adds the four piece materials (each a new material, even where the city
// already loaded the folder) and the 28 meshes keyed by kind and material.
void build_piece_meshes(Scene& scene, std::string_view assets_dir);

// Adds the ghost's material over three solid textures; returns its index.
std::uint32_t add_ghost_material(Scene& scene);

}  // namespace ilvo
