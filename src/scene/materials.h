#pragma once
// The texture registry and the materials built on it. Registering reads
// nothing from disk: it records what the client's upload will decode, so
// generation gives the same scene whether the files exist or not.

#include "scene/geometry.h"
#include "scene/scene.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ilvo {

// Solid colours, RGBA8 with red in the lowest byte.
constexpr std::uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;
constexpr std::uint32_t FLAT_NORMAL = 0xFFFF8080u;  // (128, 128, 255): straight out of the surface

// One texture per file and colour space: the key is the path + "#srgb" or "#unorm".
std::uint32_t texture_cache_get(Scene& scene, const std::string& path, bool srgb);

// One 1 x 1 texture per colour (RGBA8, red in the lowest byte) and colour space.
std::uint32_t solid_color_texture(Scene& scene, std::uint32_t rgba, bool srgb);

// A material of the three maps of assets_dir/textures/name/; returns its index.
std::uint32_t load_pbr_material(Scene& scene, std::string_view assets_dir, std::string_view name);

// A glTF alpha mode by its name: "MASK", "BLEND", else opaque.
AlphaMode alpha_mode_of(std::string_view name);

// Alpha-weighted mean linear colour of every seventh RGBA8 pixel; (1, 1, 1)
// when there is no whole pixel or no weight.
Vec3 average_color(std::span<const std::uint8_t> pixels, bool srgb);

}  // namespace ilvo
