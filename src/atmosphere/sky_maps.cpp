/*
 * Lays out latitude-longitude maps and fills them in parallel. sky_bands cuts the rows into one
 * band per thread, and fill_sky_bands runs each band on its own jthread and concatenates the
 * results in band order. parallel_sky_rows samples a caller's function at each band's texel
 * directions. Downsampling and the per-texel solid angles then work on the finished maps.
 */
#include "atmosphere/sky_maps.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "atmosphere/atmosphere_model.h"

namespace ilvo {
namespace {

// Threads assumed when the system does not say how many processors we have.
constexpr unsigned UNKNOWN_PROCESSORS = 4;

Vec3 texel_direction(float theta, float phi) {
    const float s = std::sin(theta);
    return {s * std::cos(phi), std::cos(theta), s * std::sin(phi)};
}

}  // namespace

float sky_row_theta(std::uint32_t height, std::uint32_t row) {
    // Example: with height 4, row 0 is at pi/8 and row 3 at 7 pi/8, so texel centres never lie on
    // the poles.
    return (static_cast<float>(row) + 0.5f) / static_cast<float>(height) * PI;
}

float sky_column_phi(std::uint32_t width, std::uint32_t column) {
    // Columns run between -pi and pi: with width 4, column 0 is at -3 pi/4 and column 3 at 3 pi/4.
    return ((static_cast<float>(column) + 0.5f) / static_cast<float>(width) - 0.5f) * (2.0f * PI);
}

std::vector<SkyBand> sky_bands(std::uint32_t height, std::optional<unsigned> processors) {
    // Zero processors gives no bands, and so a map with no texels.
    const std::uint32_t count = std::min(height, processors.value_or(UNKNOWN_PROCESSORS));
    std::vector<SkyBand> bands;
    if (count == 0) return bands;
    // Ceiling division: height 9 over 4 bands gives 3 rows each, as [0,3), [3,6), [6,9) and an
    // empty [9,9) that the min calls clamp.
    const std::uint32_t rows = (height + count - 1) / count;
    for (std::uint32_t b = 0; b < count; ++b) {
        const std::uint32_t first = std::min(height, b * rows);
        bands.push_back({first, std::min(height, (b + 1) * rows)});
    }
    return bands;
}

std::vector<Rgb> fill_sky_bands(std::uint32_t height, std::optional<unsigned> processors,
                                const std::function<std::vector<Rgb>(SkyBand)>& fill) {
    const std::vector<SkyBand> bands = sky_bands(height, processors);
    std::vector<std::vector<Rgb>> band_texels(bands.size());
    {
        std::vector<std::jthread> threads;
        threads.reserve(bands.size());
        for (std::size_t b = 0; b < bands.size(); ++b) {
            threads.emplace_back([&, b] { band_texels[b] = fill(bands[b]); });
        }
    }
    std::vector<Rgb> texels;
    for (const std::vector<Rgb>& band : band_texels) texels.insert(texels.end(), band.begin(), band.end());
    return texels;
}

std::vector<Vec3> sky_band_directions(std::uint32_t width, std::uint32_t height, SkyBand band) {
    std::vector<Vec3> directions;
    // The product is computed in size_t, not in 32 bits.
    directions.reserve(std::size_t{band.end_row - band.first_row} * width);
    for (std::uint32_t row = band.first_row; row < band.end_row; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            directions.push_back(texel_direction(sky_row_theta(height, row), sky_column_phi(width, column)));
        }
    }
    return directions;
}

SkyLevel parallel_sky_rows(std::uint32_t width, std::uint32_t height, const SkySampleFunction& sample,
                           std::optional<unsigned> processors) {
    std::vector<Rgb> texels = fill_sky_bands(height, processors, [&](SkyBand band) {
        // A copy per band, so any memo the function keeps stays within one thread.
        SkySampleFunction own = sample;
        std::vector<Rgb> band_texels;
        for (const Vec3& direction : sky_band_directions(width, height, band)) band_texels.push_back(own(direction));
        return band_texels;
    });
    return {std::move(texels), width, height};
}

SkyLevel downsample_sky_level(const SkyLevel& level) {
    // Integer halving: an odd width or height drops its last column or row.
    SkyLevel half{{}, level.width / 2, level.height / 2};
    half.texels.reserve(std::size_t{half.width} * half.height);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return level.texels[std::size_t{y} * level.width + x]; };
    for (std::uint32_t y = 0; y < half.height; ++y) {
        for (std::uint32_t x = 0; x < half.width; ++x) {
            const Rgb sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
            half.texels.push_back(sum / 4.0f);
        }
    }
    return half;
}

std::vector<SkySample> sky_texel_samples(const SkyLevel& level) {
    // Each texel's solid angle is sin theta times the row and column spans; summed over all texels
    // it approximates 4 pi.
    const float row_angle = PI / static_cast<float>(level.height);
    const float column_angle = 2.0f * PI / static_cast<float>(level.width);
    std::vector<SkySample> samples;
    samples.reserve(level.texels.size());
    for (std::uint32_t row = 0; row < level.height; ++row) {
        for (std::uint32_t column = 0; column < level.width; ++column) {
            const float theta = sky_row_theta(level.height, row);
            samples.push_back({texel_direction(theta, sky_column_phi(level.width, column)),
                               level.texels[std::size_t{row} * level.width + column],
                               std::sin(theta) * row_angle * column_angle});
        }
    }
    return samples;
}

}  // namespace ilvo
