#pragma once
// PNG and JPEG images decoded to 8-bit RGBA, rows from top to bottom packed
// without gaps. A file's format follows its extension (.png, .jpg, .jpeg,
// whatever their case); an image in memory is recognised by its first bytes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace ilvo {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// The error text is the decoder's own, or says the bytes are no image we know.
Result<RgbaImage> decode_image_bytes(std::span<const std::uint8_t> bytes);

// The error text says why the file could not be read or decoded; an
// extension naming no supported format is an error too.
Result<RgbaImage> decode_image_file(const std::string& path);

}  // namespace ilvo
