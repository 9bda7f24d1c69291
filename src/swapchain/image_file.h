#pragma once
// Writes 8-bit RGBA pixels to an image file whose kind follows the path's
// extension, whatever its case: PNG for .png, JPEG at quality 75 for .jpg and
// .jpeg. Any other extension is an error and writes nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/result.h"

namespace ilvo {

enum class ImageFileKind { png, jpeg };

std::optional<ImageFileKind> image_file_kind(const std::string& path);

// `rgba` holds width x height pixels, rows from top to bottom.
Status write_image_file(const std::string& path, std::uint32_t width, std::uint32_t height,
                        std::span<const std::uint8_t> rgba);

}  // namespace ilvo
