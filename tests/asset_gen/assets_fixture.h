#pragma once
// Shared by the asset generator tests: one generated assets directory per
// test run, and readers for what the generator writes.

#include "../support/temp_dir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ilvo::test {

// The font the build copies.
inline const char* const FONT_SOURCE = ILVO_FONT_SOURCE;

// The assets directory the build generated.
std::filesystem::path generated_assets();

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // rows packed, 3 bytes per pixel

    const std::uint8_t* pixel(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3u]; }
};

// Decodes a JPEG file; an empty image when it does not decode.
DecodedImage decode_jpeg(const std::filesystem::path& path);

// Every material folder under "textures/" the city and the pieces load.
const std::vector<std::string>& material_folders();
// Every prop model under "models/".
const std::vector<std::string>& model_names();

}  // namespace ilvo::test
