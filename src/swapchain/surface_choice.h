#pragma once
// The swapchain's format, extent and image count, and when it is rebuilt,
// decided from plain descriptions of the surface so that the rules are tested
// without one. Format and colour-space values are Vulkan's own (checked where
// Vulkan is included).

#include <cstdint>
#include <span>

#include "common/result.h"

namespace ilvo {

constexpr std::uint32_t FORMAT_R8G8B8A8_UNORM = 37;
constexpr std::uint32_t FORMAT_R8G8B8A8_SRGB = 43;
constexpr std::uint32_t FORMAT_B8G8R8A8_UNORM = 44;
constexpr std::uint32_t FORMAT_B8G8R8A8_SRGB = 50;
constexpr std::uint32_t COLOUR_SPACE_SRGB_NONLINEAR = 0;

struct SurfaceFormat {
    std::uint32_t format = 0;
    std::uint32_t colour_space = 0;
    bool operator==(const SurfaceFormat&) const = default;
};

struct Extent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Extent&) const = default;
};

struct SurfaceLimits {
    Extent current;
    Extent min;
    Extent max;
    std::uint32_t min_images = 0;
    std::uint32_t max_images = 0;  // 0: no maximum
};

// A current width with all 32 bits set: the swapchain decides the size.
constexpr std::uint32_t EXTENT_FROM_SWAPCHAIN = 0xFFFFFFFFu;

// The first sRGB B8G8R8A8 or R8G8B8A8 entry in the sRGB colour space, else the
// first entry as it is. A surface listing no format at all is an error.
Result<SurfaceFormat> choose_surface_format(std::span<const SurfaceFormat> formats);

// The surface's current extent, or the framebuffer size clamped into the
// surface's limits when the surface leaves the size to the swapchain.
Extent choose_extent(const SurfaceLimits& limits, Extent framebuffer);

// One more than the minimum, unless the surface's maximum is lower.
std::uint32_t choose_image_count(const SurfaceLimits& limits);

// Whether the images are stored blue first, so a screenshot swaps bytes 0 and 2.
bool is_bgra_format(std::uint32_t format);

}  // namespace ilvo
