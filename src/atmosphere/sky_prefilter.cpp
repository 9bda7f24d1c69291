#include "atmosphere/sky_prefilter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "atmosphere/atmosphere_model.h"
#include "atmosphere/sky_maps.h"

namespace ilvo {
namespace {

// The source texels nearest a direction have a kernel value near 1, so
// texels below this add nothing a float sum can hold. Skipping them saves
// most of the work at high powers, and their products would be denormal
// numbers, which are slow.
constexpr float NEGLIGIBLE_KERNEL = 1e-20f;

// The source by channel, each row stored twice over so that a run of
// columns starting anywhere in the row wraps around without a modulo.
struct WrappedSource {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> red;
    std::vector<float> green;
    std::vector<float> blue;
    std::vector<float> sin_theta;
    std::vector<float> cos_theta;
    std::vector<float> solid_angle;  // per row: every texel of a row has the same

    const float* row(const std::vector<float>& channel, std::uint32_t r) const {
        return channel.data() + std::size_t{r} * 2 * width;
    }
};

WrappedSource wrap_source(const SkyLevel& source) {
    WrappedSource wrapped;
    wrapped.width = source.width;
    wrapped.height = source.height;
    const float row_angle = PI / static_cast<float>(source.height);
    const float column_angle = 2.0f * PI / static_cast<float>(source.width);
    for (std::uint32_t r = 0; r < source.height; ++r) {
        for (int copy = 0; copy < 2; ++copy) {
            for (std::uint32_t c = 0; c < source.width; ++c) {
                const Rgb& texel = source.texels[std::size_t{r} * source.width + c];
                wrapped.red.push_back(texel.r);
                wrapped.green.push_back(texel.g);
                wrapped.blue.push_back(texel.b);
            }
        }
        const float theta = sky_row_theta(source.height, r);
        wrapped.sin_theta.push_back(std::sin(theta));
        wrapped.cos_theta.push_back(std::cos(theta));
        wrapped.solid_angle.push_back(std::sin(theta) * row_angle * column_angle);
    }
    return wrapped;
}

// sum[j] += weight x source[stride j] for every destination column j.
void accumulate(float* sum, const float* source, float weight, std::uint32_t width, std::uint32_t stride) {
    for (std::uint32_t j = 0; j < width; ++j) sum[j] += weight * source[std::size_t{stride} * j];
}

// The sky is prefiltered by a kernel that only depends on the angle between
// two directions, and the source and destination columns are evenly spaced
// in longitude. So within one destination row the weight of a source texel
// depends only on its row and its column offset k from the destination
// column: one table of weights serves the whole row.
std::vector<Rgb> prefilter_row(const WrappedSource& source, std::uint32_t width, std::uint32_t height,
                               std::uint32_t row, float power) {
    const std::uint32_t stride = source.width / width;  // source columns per destination column
    const float theta = sky_row_theta(height, row);
    const float sin_theta = std::sin(theta);
    const float cos_theta = std::cos(theta);

    // Destination column j looks along the same longitude as the point
    // stride j + (stride - 1) / 2 between source columns: offset k from
    // there is an angle of 2 pi (k + 0.5 - stride / 2) / source width.
    std::vector<float> cos_offset(source.width);
    for (std::uint32_t k = 0; k < source.width; ++k) {
        const float offset = static_cast<float>(k) + 0.5f - 0.5f * static_cast<float>(stride);
        cos_offset[k] = std::cos(2.0f * PI * offset / static_cast<float>(source.width));
    }

    std::vector<float> red(width, 0.0f);
    std::vector<float> green(width, 0.0f);
    std::vector<float> blue(width, 0.0f);
    float weights = 0.0f;
    for (std::uint32_t r = 0; r < source.height; ++r) {
        const float across = sin_theta * source.sin_theta[r];
        const float along = cos_theta * source.cos_theta[r];
        const float* source_red = source.row(source.red, r);
        const float* source_green = source.row(source.green, r);
        const float* source_blue = source.row(source.blue, r);
        for (std::uint32_t k = 0; k < source.width; ++k) {
            const float c = across * cos_offset[k] + along;
            if (c <= 0.0f) continue;  // the other hemisphere
            const float kernel = std::pow(c, power);
            if (kernel < NEGLIGIBLE_KERNEL) continue;
            const float weight = kernel * source.solid_angle[r];
            weights += weight;
            accumulate(red.data(), source_red + k, weight, width, stride);
            accumulate(green.data(), source_green + k, weight, width, stride);
            accumulate(blue.data(), source_blue + k, weight, width, stride);
        }
    }
    std::vector<Rgb> texels(width);
    const float total = std::max(weights, 1e-12f);
    for (std::uint32_t j = 0; j < width; ++j) texels[j] = Rgb{red[j], green[j], blue[j]} / total;
    return texels;
}

}  // namespace

SkyLevel prefilter_sky_level(const SkyLevel& source, std::uint32_t width, std::uint32_t height, float power,
                             std::optional<unsigned> processors) {
    assert(width > 0 && source.width % width == 0);
    const WrappedSource wrapped = wrap_source(source);
    std::vector<Rgb> texels = fill_sky_bands(height, processors, [&](SkyBand band) {
        std::vector<Rgb> band_texels;
        for (std::uint32_t row = band.first_row; row < band.end_row; ++row) {
            const std::vector<Rgb> row_texels = prefilter_row(wrapped, width, height, row, power);
            band_texels.insert(band_texels.end(), row_texels.begin(), row_texels.end());
        }
        return band_texels;
    });
    return {std::move(texels), width, height};
}

}  // namespace ilvo
