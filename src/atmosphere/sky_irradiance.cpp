/*
 * Integrates a sky map over its texels, each weighted by its solid angle. It does so once against
 * the upward cosine, for flat ground, and once onto nine spherical harmonics that are then turned
 * into irradiance.
 */
#include "atmosphere/sky_irradiance.h"

#include <algorithm>
#include <cstddef>

#include "atmosphere/atmosphere_model.h"
#include "atmosphere/sky_maps.h"

namespace ilvo {

Rgb upward_irradiance(const SkyLevel& map) {
    Rgb sum;
    for (const SkySample& sample : sky_texel_samples(map)) {
        // Texels below the horizon have a negative y and add nothing.
        sum += sample.color * std::max(sample.direction.y, 0.0f) * sample.solid_angle;
    }
    return sum;
}

std::array<float, 9> sh_basis(Vec3 direction) {
    const float x = direction.x;
    const float y = direction.y;
    const float z = direction.z;
    return {
        0.282095f,
        0.488603f * y,
        0.488603f * z,
        0.488603f * x,
        1.092548f * x * y,
        1.092548f * y * z,
        0.315392f * (3.0f * z * z - 1.0f),
        1.092548f * x * z,
        0.546274f * (x * x - y * y),
    };
}

std::array<Rgb, 9> sh_irradiance(const SkyLevel& map) {
    std::array<Rgb, 9> sh{};
    for (const SkySample& sample : sky_texel_samples(map)) {
        const std::array<float, 9> basis = sh_basis(sample.direction);
        for (std::size_t k = 0; k < sh.size(); ++k) sh[k] += sample.color * basis[k] * sample.solid_angle;
    }
    // Convolving with the clamped cosine scales each band: pi, 2 pi / 3, pi / 4.
    sh[0] = sh[0] * PI;
    for (std::size_t k = 1; k <= 3; ++k) sh[k] = sh[k] * (2.0f * PI / 3.0f);
    for (std::size_t k = 4; k < sh.size(); ++k) sh[k] = sh[k] * (PI / 4.0f);
    // After this division, evaluating the coefficients at a normal gives the radiance that a white
    // Lambertian surface facing that way would reflect.
    for (Rgb& coefficient : sh) coefficient = coefficient / PI;
    return sh;
}

}  // namespace ilvo
