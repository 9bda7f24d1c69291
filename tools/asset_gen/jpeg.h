#pragma once
// JPEG encoding of 8-bit RGB pixels through TurboJPEG.

#include <cstdint>
#include <vector>

#include "common/result.h"

namespace ilvo::assets {

// Colour pictures can share chroma between neighbours; data maps (normals,
// occlusion-roughness-metalness) keep every channel at full resolution.
enum class Chroma { subsampled, full };

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows packed, 3 bytes per pixel
};

Result<std::vector<std::uint8_t>> encode_jpeg(const RgbImage& image, int quality, Chroma chroma);

}  // namespace ilvo::assets
