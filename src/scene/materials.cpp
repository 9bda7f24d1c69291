/*
 * Registers textures once per key and builds materials from them. register_texture looks the key
 * up in texture_cache; a new key appends the texture and records its index, and a known key
 * returns the stored index. texture_cache_get keys a file by path and colour space,
 * solid_color_texture keys a colour by its four channels and colour space, and load_pbr_material
 * registers three maps and appends a material. average_color reads channels through a 256-entry
 * linearising table.
 */
#include "scene/materials.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace ilvo {
namespace {

// A known key returns its first index and the texture passed in is dropped; the cache holds
// positions in scene.textures, so they stay right only while that list is appended to and not
// reordered.
std::uint32_t register_texture(Scene& scene, std::string key, SceneTexture texture) {
    if (const auto found = scene.texture_cache.find(key); found != scene.texture_cache.end()) return found->second;
    const auto index = static_cast<std::uint32_t>(scene.textures.size());
    scene.textures.push_back(std::move(texture));
    scene.texture_cache.emplace(std::move(key), index);
    return index;
}

// Maps each byte to [0, 1]; with srgb the sRGB curve applies, linear below 0.04045 and a 2.4 power
// above: 128 gives v = 0.502, then ((0.502 + 0.055) / 1.055)^2.4 = 0.216.
std::array<float, 256> channel_table(bool srgb) {
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const float v = static_cast<float>(i) / 255.0f;
        if (!srgb) {
            table[i] = v;
        } else if (v > 0.04045f) {
            table[i] = std::pow((v + 0.055f) / 1.055f, 2.4f);
        } else {
            table[i] = v / 12.92f;
        }
    }
    return table;
}

}  // namespace

std::uint32_t texture_cache_get(Scene& scene, const std::string& path, bool srgb) {
    // One path in both colour spaces gives two entries; nothing is read from disk here.
    return register_texture(
        scene, path + (srgb ? "#srgb" : "#unorm"),
        SceneTexture{path, nullptr, MISSING_TEXTURE_COLOR, srgb ? std::uint8_t{1} : std::uint8_t{0}, 0});
}

std::uint32_t solid_color_texture(Scene& scene, std::uint32_t rgba, bool srgb) {
    // Channels go red first: FLAT_NORMAL as unorm keys "solid:128,128,255,255#0".
    std::string key = fmt::format("solid:{},{},{},{}#{}", rgba & 0xFFu, (rgba >> 8) & 0xFFu, (rgba >> 16) & 0xFFu,
                                  rgba >> 24, srgb ? 1 : 0);
    return register_texture(scene, std::move(key),
                            SceneTexture{"", nullptr, rgba, srgb ? std::uint8_t{1} : std::uint8_t{0}, 1});
}

std::uint32_t load_pbr_material(Scene& scene, std::string_view assets_dir, std::string_view name) {
    const std::string dir = fmt::format("{}/textures/{}/", assets_dir, name);
    SceneMaterial material;
    // The albedo is sRGB; the normal and ARM maps hold data and stay linear.
    material.albedo_texture = texture_cache_get(scene, dir + "diff.jpg", true);
    material.normal_texture = texture_cache_get(scene, dir + "nor_gl.jpg", false);
    material.arm_texture = texture_cache_get(scene, dir + "arm.jpg", false);
    // The ARM map carries both factors.
    material.metallic = 1.0f;
    material.roughness = 1.0f;
    material.occlusion_in_arm = 1;
    // Each call appends a new material, even for a name loaded before; only the textures are
    // shared.
    const auto index = static_cast<std::uint32_t>(scene.materials.size());
    scene.materials.push_back(material);
    return index;
}

// Case-sensitive; any other name, the empty one included, is opaque.
AlphaMode alpha_mode_of(std::string_view name) {
    if (name == "MASK") return AlphaMode::mask;
    if (name == "BLEND") return AlphaMode::blend;
    return AlphaMode::opaque;
}

Vec3 average_color(std::span<const std::uint8_t> pixels, bool srgb) {
    const std::array<float, 256> table = channel_table(srgb);
    double weight = 0.0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    // Bytes left over after the last whole pixel are ignored.
    const std::size_t whole_pixels = pixels.size() / 4;
    // Samples pixels 0, 7, 14 and so on, each weighted by its alpha, so transparent pixels add
    // nothing.
    for (std::size_t p = 0; p < whole_pixels; p += 7) {
        const std::uint8_t* px = pixels.data() + p * 4;
        const double w = static_cast<double>(px[3]) / 255.0;
        weight += w;
        red += static_cast<double>(table[px[0]]) * w;
        green += static_cast<double>(table[px[1]]) * w;
        blue += static_cast<double>(table[px[2]]) * w;
    }
    // No samples or all of zero alpha leave weight at 0 and give white.
    if (weight > 0.0) {
        return {static_cast<float>(red / weight), static_cast<float>(green / weight),
                static_cast<float>(blue / weight)};
    }
    return {1.0f, 1.0f, 1.0f};
}

}  // namespace ilvo
