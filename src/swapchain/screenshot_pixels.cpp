/*
 * Walks the copied bytes four at a time. It swaps the first and third byte of each pixel for a
 * blue-first format and makes every pixel opaque. A trailing group shorter than four bytes is left
 * alone.
 */
#include "swapchain/screenshot_pixels.h"

#include <utility>

#include "swapchain/surface_choice.h"

namespace ilvo {

void to_screenshot_pixels(std::span<std::uint8_t> pixels, std::uint32_t format) {
    const bool bgra = is_bgra_format(format);
    for (std::size_t offset = 0; offset + 4 <= pixels.size(); offset += 4) {
        if (bgra) std::swap(pixels[offset], pixels[offset + 2]);
        pixels[offset + 3] = 255;
    }
}

}  // namespace ilvo
