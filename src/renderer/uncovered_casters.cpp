#include "renderer/uncovered_casters.h"

#include <algorithm>

#include "renderer/culling.h"

namespace ilvo {
namespace {

// The strip's part of the clip volume, a texel wider on each side: a box
// that touches the strip passes whatever the rounding.
FrustumPlanes strip_planes(const Mat4& light, const TexelRect& strip, std::int32_t size) {
    const float to_clip = 2.0f / static_cast<float>(size);
    const auto clip = [&](std::int32_t texel) { return static_cast<float>(texel) * to_clip - 1.0f; };
    return frustum_planes(light, clip(strip.x - 1), clip(strip.x + strip.width + 1), clip(strip.y - 1),
                          clip(strip.y + strip.height + 1));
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
