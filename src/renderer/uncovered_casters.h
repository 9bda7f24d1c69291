#pragma once
// The casters a cascade drawn over a shifted copy of its kept depth needs:
// whether the copy can serve at all, and what is drawn over it.

#include <array>
#include <cstdint>
#include <vector>

#include "renderer/draw_source.h"
#include "renderer/matrices.h"
#include "renderer/shadow_cache.h"

namespace ilvo {

// What is drawn over a shifted copy: the still casters over each uncovered
// strip, drawn only there, and the still casters the kept depth lacks,
// drawn over the whole cascade.
struct UncoveredDrawing {
    std::array<TexelRect, 2> strips{};
    std::array<std::vector<std::uint32_t>, 2> strip_casters;
    std::vector<std::uint32_t> added;
};

// True when a kept caster is now past the draw distance from the camera but
// still within the cascade `planes`: its shadow stays in a copy of the kept
// depth though a fresh drawing leaves it out.
bool kept_casters_lost(const DrawSource& source, const std::vector<std::uint32_t>& kept, Vec3 camera_position,
                       const FrustumPlanes& planes);

// Fills `drawing` for a cascade of light matrix `light`, `size` texels
// across, whose `work` shifts the copy of the depth of `kept` casters;
// `still` are the frame's still casters. `marks` is scratch space.
void find_uncovered(const DrawSource& source, const Mat4& light, std::int32_t size, const CascadeWork& work,
                    const std::vector<std::uint32_t>& still, const std::vector<std::uint32_t>& kept,
                    UncoveredDrawing& drawing, std::vector<std::uint8_t>& marks);

}  // namespace ilvo
