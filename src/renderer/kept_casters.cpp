#include "renderer/kept_casters.h"

#include <algorithm>

#include "renderer/culling.h"

namespace ilvo {
namespace {

// A triangle draws a texel only where it covers the texel's centre. A box
// reaching within this many texels of a centre may cover it once the
// vertices are snapped to the device's sub-texel grid (at most 1/32 texel
// off at the coarsest grid a device may have) and rounded.
constexpr float CENTRE_MARGIN = 0.125f;

// The part of the clip volume that holds the texel centres of `rect`, in
// texels of the cascade (negative or past `size` in its margin), with the
// margin around them: a box outside it draws no texel of the rect.
FrustumPlanes rect_planes(const Mat4& light, const TexelRect& rect, std::int32_t size) {
    const float to_clip = 2.0f / static_cast<float>(size);
    const auto clip = [&](std::int32_t texel, float from_edge) {
        return (static_cast<float>(texel) + from_edge) * to_clip - 1.0f;
    };
    constexpr float low = 0.5f - CENTRE_MARGIN;
    constexpr float high = -0.5f + CENTRE_MARGIN;
    return frustum_planes(light, clip(rect.x, low), clip(rect.x + rect.width, high), clip(rect.y, low),
                          clip(rect.y + rect.height, high));
}

// A rect of the cascade with its margin as drawn where the kept depth was,
// in texels of the frame's cascade, which lies `work`'s shift from there.
TexelRect in_frame(const TexelRect& rect, std::int32_t margin, const CascadeWork& work) {
    return {rect.x - margin - work.shift_x, rect.y - margin - work.shift_y, rect.width, rect.height};
}

}  // namespace

bool kept_casters_lost(const DrawSource& source, const std::vector<std::uint32_t>& kept, Vec3 camera_position,
                       const FrustumPlanes& planes) {
    return std::any_of(kept.begin(), kept.end(), [&](std::uint32_t index) {
        const Aabb& box = source.draw(index).world_bounds;
        return beyond_draw_distance(camera_position, box) && aabb_in_frustum(planes, box);
    });
}

void find_band_casters(const DrawSource& source, const Mat4& light, std::int32_t size, std::int32_t margin,
                       const CascadeWork& work, const std::vector<std::uint32_t>& candidates, BandLists& bands) {
    const std::array<TexelRect, 4> areas = margin_bands(size, margin);
    for (std::size_t b = 0; b < areas.size(); ++b) {
        if (!work.draw_bands[b]) continue;
        const FrustumPlanes planes = rect_planes(light, in_frame(areas[b], margin, work), size);
        bands[b].clear();
        for (const std::uint32_t index : candidates) {
            if (aabb_in_frustum(planes, source.draw(index).world_bounds)) bands[b].push_back(index);
        }
    }
}

void find_added(const DrawSource& source, const Mat4& light, std::int32_t size, std::int32_t margin,
                const CascadeWork& work, const std::vector<std::uint32_t>& still, const StillDepth& kept,
                std::vector<std::uint32_t>& added, std::vector<std::uint8_t>& marks) {
    // A bit per piece the copy takes from: the cascade, then each band.
    const std::array<bool, 4> taken = shifted_bands(work.shift_x, work.shift_y);
    const std::array<TexelRect, 4> areas = margin_bands(size, margin);
    std::array<FrustumPlanes, 5> planes{};
    planes[0] = rect_planes(light, in_frame({margin, margin, size, size}, margin, work), size);
    marks.assign(source.count(), 0);
    for (const std::uint32_t index : kept.casters) marks[index] |= 1;
    for (std::size_t b = 0; b < areas.size(); ++b) {
        if (!taken[b]) continue;
        planes[b + 1] = rect_planes(light, in_frame(areas[b], margin, work), size);
        for (const std::uint32_t index : kept.bands[b]) marks[index] |= static_cast<std::uint8_t>(2 << b);
    }
    const auto lacks = [&](std::uint32_t index) {
        const Aabb& box = source.draw(index).world_bounds;
        for (std::size_t p = 0; p < planes.size(); ++p) {
            const bool piece_taken = p == 0 || taken[p - 1];
            if (piece_taken && (marks[index] & (1 << p)) == 0 && aabb_in_frustum(planes[p], box)) return true;
        }
        return false;
    };
    added.clear();
    for (const std::uint32_t index : still) {
        if (lacks(index)) added.push_back(index);
    }
}

}  // namespace ilvo
