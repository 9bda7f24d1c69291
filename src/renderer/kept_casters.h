#pragma once
// The casters of a cascade's kept depth beyond those a fresh drawing of the
// cascade takes: the bands of the margin the kept atlas holds around it,
// and, over a shifted copy of it, the still casters it lacks.

#include <array>
#include <cstdint>
#include <vector>

#include "renderer/draw_source.h"
#include "renderer/matrices.h"
#include "renderer/shadow_cache.h"

namespace ilvo {

// True when a kept caster is now past the draw distance from the camera but
// still within the cascade `planes`: its shadow stays in a copy of the kept
// depth though a fresh drawing leaves it out.
bool kept_casters_lost(const DrawSource& source, const std::vector<std::uint32_t>& kept, Vec3 camera_position,
                       const FrustumPlanes& planes);

// Fills the casters of each band `work` draws, for a cascade of light
// matrix `light`, `size` texels across with a margin of `margin`, from the
// casters of its kept volume `candidates`.
void find_band_casters(const DrawSource& source, const Mat4& light, std::int32_t size, std::int32_t margin,
                       const CascadeWork& work, const std::vector<std::uint32_t>& candidates, BandLists& bands);

// The frame's `still` casters of a cascade that the texels a copy shifted
// by `work` takes from `kept` lack, into `added`: those that may cover a
// texel of the cascade or of a band the copy takes from, left out of its
// drawing. `marks` is scratch space.
void find_added(const DrawSource& source, const Mat4& light, std::int32_t size, std::int32_t margin,
                const CascadeWork& work, const std::vector<std::uint32_t>& still, const StillDepth& kept,
                std::vector<std::uint32_t>& added, std::vector<std::uint8_t>& marks);

}  // namespace ilvo
