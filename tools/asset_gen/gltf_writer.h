#pragma once
// glTF 2.0 encoding of a prop model: the JSON document and its external
// binary buffer. Every material gets three images beside the document:
// "{material}_diff.jpg" (base colour), "{material}_arm.jpg" (occlusion in
// red, roughness in green, metalness in blue; both the occlusion and the
// metallic-roughness texture) and "{material}_nor_gl.jpg" (normal map).

#include <cstdint>
#include <string>
#include <vector>

#include "asset_gen/model.h"

namespace ilvo::assets {

struct GltfFiles {
    std::string document;              // "{name}.gltf"
    std::vector<std::uint8_t> buffer;  // "{name}.bin"
};

GltfFiles encode_gltf(const Model& model);

std::string image_file(const std::string& material, const char* map);

}  // namespace ilvo::assets
