#pragma once
// Turns the bytes copied out of a swapchain image into the RGBA pixels of a
// screenshot file.

#include <cstdint>
#include <span>

namespace ilvo {

// Swaps bytes 0 and 2 of every pixel when `format` is stored blue first, then
// sets every alpha to 255: the window shows no transparency.
void to_screenshot_pixels(std::span<std::uint8_t> pixels, std::uint32_t format);

}  // namespace ilvo
