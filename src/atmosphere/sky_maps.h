#pragma once
// Latitude-longitude maps of the sky. In a W x H map the texel in column j
// and row i looks along theta = (i + 0.5)/H pi from the zenith and
// phi = ((j + 0.5)/W - 0.5) 2 pi around it: direction
// (sin theta cos phi, cos theta, sin theta sin phi), solid angle
// sin theta (pi/H) (2 pi/W). A shader finds the texel of d at
// u = atan2(d.z, d.x)/(2 pi) + 0.5, v = acos(d.y)/pi.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "atmosphere/rgb.h"
#include "atmosphere/sky_types.h"
#include "scene/geometry.h"

namespace ilvo {

// The angle from the zenith of a map's row, and the longitude of its column.
float sky_row_theta(std::uint32_t height, std::uint32_t row);
float sky_column_phi(std::uint32_t width, std::uint32_t column);

// Rows first_row up to end_row of a map, as one thread fills them.
struct SkyBand {
    std::uint32_t first_row = 0;
    std::uint32_t end_row = 0;
};

// min(height, processors) bands of ceil(height / bands) rows each, the last
// ones shorter or empty; 4 processors are assumed when none are reported.
std::vector<SkyBand> sky_bands(std::uint32_t height, std::optional<unsigned> processors);

// Runs `fill` for every band on a scoped thread of its own and joins their
// texels in band order. `fill` returns the band's texels in row-major order.
std::vector<Rgb> fill_sky_bands(std::uint32_t height, std::optional<unsigned> processors,
                                const std::function<std::vector<Rgb>(SkyBand)>& fill);

// The directions of a band's texels, in row-major order.
std::vector<Vec3> sky_band_directions(std::uint32_t width, std::uint32_t height, SkyBand band);

// A sample function turns a texel's direction into its colour. Each band's
// thread calls a copy of its own, so a sample function may keep a memo.
using SkySampleFunction = std::function<Rgb(Vec3)>;

// A width x height map of `sample` at every texel's direction. The result
// does not depend on the number of threads.
SkyLevel parallel_sky_rows(std::uint32_t width, std::uint32_t height, const SkySampleFunction& sample,
                           std::optional<unsigned> processors);

// Half the size: each texel the mean of the 2 x 2 texels it covers.
SkyLevel downsample_sky_level(const SkyLevel& level);

// Every texel with its direction and solid angle, in row-major order.
std::vector<SkySample> sky_texel_samples(const SkyLevel& level);

}  // namespace ilvo
