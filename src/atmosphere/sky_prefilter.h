#pragma once
// The rough levels of the sky: each texel the mean of the source texels in
// the hemisphere around its direction d, every source texel s weighted by
// dot(s, d)^power and by its solid angle. A higher power gives a sharper,
// shinier reflection; power 0 is the plain mean of the hemisphere.

#include <cstdint>
#include <optional>

#include "atmosphere/sky_types.h"

namespace ilvo {

// A width x height level prefiltered from `source`, whose width must be a
// multiple of `width`. Rows are spread over threads as the maps' are.
SkyLevel prefilter_sky_level(const SkyLevel& source, std::uint32_t width, std::uint32_t height, float power,
                             std::optional<unsigned> processors);

}  // namespace ilvo
