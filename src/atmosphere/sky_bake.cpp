/*
 * Bakes the whole sky from its parameters. The model is built once, and a small sky-only map gives
 * the light on the ground. The full map, with that ground below the horizon, becomes level 0, and
 * level 1 is its plain 2 x 2 reduction. The quarter-size map feeds the spherical harmonics, and
 * the rougher levels are prefiltered from the quarter or eighth map with a cosine power that falls
 * to 0 at the last level.
 */
#include "atmosphere/sky_bake.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>
#include <vector>

#include "atmosphere/sky_irradiance.h"
#include "atmosphere/sky_maps.h"
#include "atmosphere/sky_prefilter.h"
#include "atmosphere/sky_sampling.h"

namespace ilvo {

std::uint32_t sky_level_count(std::uint32_t width) { return static_cast<std::uint32_t>(std::bit_width(width)) - 3; }

float sky_prefilter_power(std::uint32_t width, std::uint32_t level) {
    // Roughness runs from 0 to 1 over the levels: for 512, level 2 gives roughness 1/3, alpha 1/9
    // and power about 160, while level 6 gives roughness 1 and power 0.
    const float roughness = static_cast<float>(level) / static_cast<float>(std::bit_width(width) - 4);
    const float alpha = std::max(roughness * roughness, 0.001f);
    return std::max(2.0f / (alpha * alpha) - 2.0f, 0.0f);
}

SkyBake bake_sky(const SkyParams& params, std::uint32_t width, std::optional<unsigned> processors) {
    assert(std::has_single_bit(width) && width >= 8);
    const SkyModel model = make_sky_model(params);

    SkyBake bake;
    bake.sun_color = sun_color(model);
    bake.sun_radiance = bake.sun_color / SUN_DISC_SOLID_ANGLE;

    const SkyLevel irradiance_map = parallel_sky_rows(
        width / 4, width / 8,
        [&model, memo = ViewRayMemo{}](Vec3 d) mutable { return sky_above_horizon(model, d, memo); }, processors);
    // Lambertian ground radiance: albedo / pi times the direct sun on a horizontal surface plus
    // the sky-only map's upward irradiance.
    const Rgb ground = params.ground_albedo / PI *
                       (bake.sun_color * std::max(params.sun_direction.y, 0.0f) + upward_irradiance(irradiance_map));

    SkyLevel level0 = parallel_sky_rows(
        width, width / 2,
        [&model, ground, memo = ViewRayMemo{}](Vec3 d) mutable { return sky_with_ground(model, ground, d, memo); },
        processors);
    SkyLevel half = downsample_sky_level(level0);
    // B and C: the quarter- and eighth-size reductions the rough levels are prefiltered from.
    const SkyLevel quarter = downsample_sky_level(half);
    bake.sh_irradiance = sh_irradiance(quarter);

    const std::uint32_t count = sky_level_count(width);
    bake.levels.reserve(count);
    bake.levels.push_back(std::move(level0));
    if (count > 1) bake.levels.push_back(std::move(half));
    const SkyLevel eighth = count > 3 ? downsample_sky_level(quarter) : SkyLevel{};
    for (std::uint32_t i = 2; i < count; ++i) {
        const std::uint32_t level_width = width >> i;
        // Only level 2, at width / 4, reads the quarter map; for 512, level 4 is 32 wide and reads
        // the 64-wide eighth map with stride 2.
        const SkyLevel& source = level_width >= width / 4 ? quarter : eighth;
        bake.levels.push_back(
            prefilter_sky_level(source, level_width, (width / 2) >> i, sky_prefilter_power(width, i), processors));
    }
    return bake;
}

}  // namespace ilvo
