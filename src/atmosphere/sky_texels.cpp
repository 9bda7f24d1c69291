/*
 * Packs the baked levels into one float buffer for upload, and formats the bake's log line.
 */
#include "atmosphere/sky_texels.h"

#include <fmt/format.h>

namespace ilvo {

SkyTexels flatten_sky_levels(const std::vector<SkyLevel>& levels) {
    std::size_t texels = 0;
    for (const SkyLevel& level : levels) texels += level.texels.size();
    SkyTexels flat;
    flat.floats.reserve(texels * 4);
    for (const SkyLevel& level : levels) {
        // The byte offset is taken before appending: for a 512 x 256 level 0, level 1 starts at
        // 512 x 256 x 16 = 2097152 bytes.
        flat.level_offsets.push_back(flat.floats.size() * sizeof(float));
        for (const Rgb& texel : level.texels) flat.floats.insert(flat.floats.end(), {texel.r, texel.g, texel.b, 1.0f});
    }
    return flat;
}

std::string sky_baked_line(double milliseconds, const SkyBake& bake) {
    return fmt::format("Sky baked in {:.0f} ms ({} levels, sun [{:.2f}, {:.2f}, {:.2f}])", milliseconds,
                       bake.levels.size(), bake.sun_color.r, bake.sun_color.g, bake.sun_color.b);
}

}  // namespace ilvo
