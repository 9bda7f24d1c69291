#pragma once
// The sky texture's upload layout and the bake's console line.

#include <cstdint>
#include <string>
#include <vector>

#include "atmosphere/sky_types.h"

namespace ilvo {

// Every level's texels as r, g, b, 1 floats, level 0 first; level i starts
// at byte offset level_offsets[i].
struct SkyTexels {
    std::vector<float> floats;
    std::vector<std::uint64_t> level_offsets;
};

SkyTexels flatten_sky_levels(const std::vector<SkyLevel>& levels);

// "Sky baked in {:.0} ms ({} levels, sun [r, g, b])", two decimals per channel.
std::string sky_baked_line(double milliseconds, const SkyBake& bake);

}  // namespace ilvo
