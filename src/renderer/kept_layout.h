#pragma once
// Where the kept atlas holds each cascade's still depth: the cascade itself
// where the sampled atlas holds it, so that a cascade is drawn and copied
// to the texel as a fresh drawing into the sampled atlas, and the margin
// around it in four bands beside the cascades.

#include <array>
#include <cstdint>

#include "renderer/culling.h"
#include "renderer/frame_uniforms.h"
#include "renderer/shadow_cache.h"

namespace ilvo {

constexpr auto CASCADE_TEXELS = static_cast<std::int32_t>(CASCADE_RESOLUTION);
// How far a band is drawn through reaches past each side of the frame's
// cascade: its kept depth may lie a shift limit away, and the margin
// reaches as far again; as KEPT_CLIP_REACH.
constexpr std::int32_t BAND_VIEW_REACH = 2 * LARGEST_SHIFT;
constexpr std::int32_t BAND_VIEW_TEXELS = CASCADE_TEXELS + 2 * BAND_VIEW_REACH;
// The four cascades, then the bands above and below each in a column to
// their right, and beside those the bands to the left and right of each,
// each band in room for the widest.
constexpr std::int32_t KEPT_ATLAS_WIDTH = 2 * CASCADE_TEXELS + CASCADE_TEXELS + 2 * LARGEST_SHIFT;
constexpr std::int32_t KEPT_ATLAS_HEIGHT = 2 * CASCADE_TEXELS;
static_assert(2 * static_cast<std::int32_t>(CASCADE_COUNT) * LARGEST_SHIFT <= CASCADE_TEXELS,
              "the bands of the four cascades fit beside them");

// The largest depth image and framebuffer a device makes.
struct DeviceExtents {
    std::uint32_t image_side = 0;
    std::uint32_t framebuffer_width = 0;
    std::uint32_t framebuffer_height = 0;
};

// Whether a device of `extents` can hold the kept atlas as one image and
// framebuffer. Vulkan promises only 4096 texels each way: enough for the
// sampled atlas, too few for the kept one; without it every cascade the
// sampled atlas does not hold is drawn afresh.
bool kept_atlas_fits(const DeviceExtents& extents);

// One piece of a cascade's kept depth: its texels in the cascade with its
// margin (the cascade itself from its shift limit on), and where the kept atlas
// holds its first texel.
struct KeptPiece {
    TexelRect area;
    std::int32_t stored_x = 0;
    std::int32_t stored_y = 0;
};

// The cascade first, then its bands above, below, left and right.
std::array<KeptPiece, 5> kept_pieces(std::uint32_t cascade);

// A cascade's quadrant of the sampled atlas, where the kept atlas holds the
// cascade too.
TexelRect cascade_quadrant(std::uint32_t cascade);

// One rectangle copied from the kept atlas into the sampled one.
struct TexelCopy {
    std::int32_t from_x = 0;
    std::int32_t from_y = 0;
    std::int32_t to_x = 0;
    std::int32_t to_y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The copies that fill a cascade's quadrant of the sampled atlas with its
// kept depth shifted by `shift_x`, `shift_y` texels (the sampled texel x
// shows the kept texel x + shift), each at most its limit; `count` of
// them are used. The quadrant meets the cascade and a band along each axis
// at the most.
struct KeptCopies {
    std::array<TexelCopy, 3> copies{};
    std::size_t count = 0;
};
KeptCopies kept_copies(std::uint32_t cascade, std::int32_t shift_x, std::int32_t shift_y);

}  // namespace ilvo
