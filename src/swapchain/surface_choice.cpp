/*
 * Chooses a swapchain's format, size and image count from what the surface reports, and tells
 * whether a format stores blue first.
 */
#include "swapchain/surface_choice.h"

#include <algorithm>

namespace ilvo {
namespace {

// A broken surface may report a minimum above its maximum: the minimum wins,
// so the result never falls below what the surface accepts.
std::uint32_t clamp_axis(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    return std::max(low, std::min(value, high));
}

}  // namespace

Result<SurfaceFormat> choose_surface_format(std::span<const SurfaceFormat> formats) {
    if (formats.empty()) return Error{"The window surface reports no formats"};
    for (const SurfaceFormat& entry : formats) {
        // The first entry, in the surface's order, that is an 8-bit sRGB format in the sRGB
        // nonlinear colour space wins.
        const bool srgb = entry.format == FORMAT_B8G8R8A8_SRGB || entry.format == FORMAT_R8G8B8A8_SRGB;
        if (srgb && entry.colour_space == COLOUR_SPACE_SRGB_NONLINEAR) return entry;
    }
    // Without such an entry, the surface's first format is used.
    return formats.front();
}

Extent choose_extent(const SurfaceLimits& limits, Extent framebuffer) {
    // Any other current width means the surface fixes the size itself. Otherwise the framebuffer
    // is clamped: a width of 5000 with a maximum of 4096 becomes 4096.
    if (limits.current.width != EXTENT_FROM_SWAPCHAIN) return limits.current;
    return {clamp_axis(framebuffer.width, limits.min.width, limits.max.width),
            clamp_axis(framebuffer.height, limits.min.height, limits.max.height)};
}

std::uint32_t choose_image_count(const SurfaceLimits& limits) {
    // One image above the minimum. A minimum of 2 asks for 3.
    const std::uint32_t wanted = limits.min_images + 1;
    // A max_images of 0 means no upper limit. A maximum of 2 cuts the wish of 3 down to 2.
    if (limits.max_images != 0 && limits.max_images < wanted) return limits.max_images;
    return wanted;
}

bool is_bgra_format(std::uint32_t format) { return format == FORMAT_B8G8R8A8_UNORM || format == FORMAT_B8G8R8A8_SRGB; }

}  // namespace ilvo
