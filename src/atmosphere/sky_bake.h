#pragma once
// The whole sky bake on the CPU: the atmosphere's tables, the sun's colour,
// the environment map's levels and the irradiance coefficients. The rows of
// each map are spread over scoped threads; nothing else runs in parallel.

#include <cstdint>
#include <optional>

#include "atmosphere/sky_types.h"

namespace ilvo {

// log2(width) - 2 levels: 7 for the game's 512.
std::uint32_t sky_level_count(std::uint32_t width);

// The cosine power that prefilters level `level` (2 or more) of a bake of `width`.
float sky_prefilter_power(std::uint32_t width, std::uint32_t level);

// `width` is a power of two, at least 8; level 0 is width x width/2.
// `processors` bounds the threads of each map (4 when unknown).
SkyBake bake_sky(const SkyParams& params, std::uint32_t width, std::optional<unsigned> processors);

}  // namespace ilvo
