#pragma once
// PNG encoding of 8-bit greyscale or RGB pixels through libspng.

#include <cstdint>
#include <vector>

#include "common/result.h"

namespace ilvo::assets {

struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 1;                  // 1 grey, 3 RGB
    std::vector<std::uint8_t> pixels;  // rows packed
};

Result<std::vector<std::uint8_t>> encode_png(const PngImage& image);

}  // namespace ilvo::assets
