/*
 * Tests the projection of an equirectangular SkyLevel onto nine spherical-harmonic coefficients by
 * sh_irradiance, and the hemisphere sum of upward_irradiance. evaluate reconstructs a value for a
 * normal from the nine coefficients, so the tests check round-trip results rather than raw
 * coefficients. A constant sky reconstructs to itself, not to pi times itself, while
 * upward_irradiance does carry the pi.
 */
#include "atmosphere/sky_irradiance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "atmosphere/atmosphere_model.h"
#include "atmosphere/sky_maps.h"

namespace ilvo {
namespace {

// Dots the nine coefficients with sh_basis(normal), one RGB multiply-add per term.
Rgb evaluate(const std::array<Rgb, 9>& sh, Vec3 normal) {
    const std::array<float, 9> basis = sh_basis(normal);
    Rgb sum;
    for (std::size_t k = 0; k < sh.size(); ++k) sum += sh[k] * basis[k];
    return sum;
}

TEST(ShIrradiance, OfAConstantSkyIsThatConstantForEveryNormal) {
    const Rgb constant{0.25f, 0.5f, 2.0f};
    // A 128 x 64 map of one colour, checked at all 32 texel directions of an 8 x 4 map, with every
    // coefficient after the first near zero.
    const SkyLevel map{std::vector<Rgb>(128 * 64, constant), 128, 64};
    const std::array<Rgb, 9> sh = sh_irradiance(map);
    for (const Vec3& normal : sky_band_directions(8, 4, {0, 4})) {
        const Rgb irradiance = evaluate(sh, normal);
        EXPECT_NEAR(irradiance.r, constant.r, 2e-3f);
        EXPECT_NEAR(irradiance.g, constant.g, 2e-3f);
        EXPECT_NEAR(irradiance.b, constant.b, 2e-3f);
    }
    for (std::size_t k = 1; k < sh.size(); ++k) EXPECT_NEAR(sh[k].b, 0.0f, 2e-3f) << "coefficient " << k;
}

TEST(ShIrradiance, ALitUpperHalfLightsUpwardNormalsMore) {
    SkyLevel map{{}, 64, 32};
    // Rows 0 to 15, the upper half, are white and the rest black.
    for (std::uint32_t row = 0; row < 32; ++row) {
        for (std::uint32_t column = 0; column < 64; ++column)
            map.texels.push_back(Rgb{1.0f, 1.0f, 1.0f} * (row < 16 ? 1.0f : 0.0f));
    }
    const std::array<Rgb, 9> sh = sh_irradiance(map);
    // Nine coefficients cannot form a sharp step, hence the loose bounds: above 0.9 straight up,
    // below 0.1 straight down and about 0.5 level.
    EXPECT_GT(evaluate(sh, {0.0f, 1.0f, 0.0f}).r, 0.9f);
    EXPECT_LT(evaluate(sh, {0.0f, -1.0f, 0.0f}).r, 0.1f);
    EXPECT_NEAR(evaluate(sh, {1.0f, 0.0f, 0.0f}).r, 0.5f, 0.05f);
}

TEST(UpwardIrradiance, OfAConstantSkyIsPiTimesIt) {
    const SkyLevel map{std::vector<Rgb>(128 * 64, Rgb{1.0f, 2.0f, 0.0f}), 128, 64};
    // A constant sky of L gives pi * L, the cosine-weighted integral over the upper hemisphere,
    // and a zero channel stays exactly 0.
    const Rgb e = upward_irradiance(map);
    // The sum over texel centres is within a few parts in 10000 of the integral.
    EXPECT_NEAR(e.r, PI, 1e-3f * PI);
    EXPECT_NEAR(e.g, 2.0f * PI, 2e-3f * PI);
    EXPECT_EQ(e.b, 0.0f);
}

}  // namespace
}  // namespace ilvo
