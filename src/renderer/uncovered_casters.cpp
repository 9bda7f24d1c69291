#include "renderer/uncovered_casters.h"

#include <algorithm>

#include "renderer/culling.h"

namespace ilvo {
namespace {

// A triangle draws a texel only where it covers the texel's centre. A box
// reaching within this many texels of a centre may cover it once the
// vertices are snapped to the device's sub-texel grid (at most 1/32 texel
// off at the coarsest grid a device may have) and rounded.
constexpr float CENTRE_MARGIN = 0.125f;

// The part of the clip volume that holds the strip's texel centres, with
// the margin around them: a box outside it draws no texel of the strip.
FrustumPlanes strip_planes(const Mat4& light, const TexelRect& strip, std::int32_t size) {
    const float to_clip = 2.0f / static_cast<float>(size);
    const auto clip = [&](std::int32_t texel, float from_edge) {
        return (static_cast<float>(texel) + from_edge) * to_clip - 1.0f;
    };
    constexpr float low = 0.5f - CENTRE_MARGIN;
    constexpr float high = -0.5f + CENTRE_MARGIN;
    return frustum_planes(light, clip(strip.x, low), clip(strip.x + strip.width, high), clip(strip.y, low),
                          clip(strip.y + strip.height, high));
}

}  // namespace

bool kept_casters_lost(const DrawSource& source, const std::vector<std::uint32_t>& kept, Vec3 camera_position,
                       const FrustumPlanes& planes) {
    return std::any_of(kept.begin(), kept.end(), [&](std::uint32_t index) {
        const Aabb& box = source.draw(index).world_bounds;
        return beyond_draw_distance(camera_position, box) && aabb_in_frustum(planes, box);
    });
}

void find_uncovered(const DrawSource& source, const Mat4& light, std::int32_t size, const CascadeWork& work,
                    const std::vector<std::uint32_t>& still, const std::vector<std::uint32_t>& kept,
                    UncoveredDrawing& drawing, std::vector<std::uint8_t>& marks) {
    drawing.strips = uncovered_strips(work.shift_x, work.shift_y, size);
    for (std::size_t s = 0; s < drawing.strips.size(); ++s) {
        std::vector<std::uint32_t>& casters = drawing.strip_casters[s];
        casters.clear();
        const TexelRect& strip = drawing.strips[s];
        if (strip.width == 0) continue;
        const FrustumPlanes planes = strip_planes(light, strip, size);
        for (const std::uint32_t index : still) {
            if (aabb_in_frustum(planes, source.draw(index).world_bounds)) casters.push_back(index);
        }
    }
    marks.assign(source.count(), 0);
    for (const std::uint32_t index : kept) marks[index] = 1;
    drawing.added.clear();
    for (const std::uint32_t index : still) {
        if (marks[index] == 0) drawing.added.push_back(index);
    }
}

}  // namespace ilvo
