/*
 * Tests prefilter_sky_level, which blurs a source sky into a smaller or same-size level by
 * cos^power lobes. It is checked against plain_prefilter_texel, a reference that sums every source
 * texel in double precision for each output direction. patterned_source supplies deterministic
 * input with a bright spot, a gradient and noise. The tests also check that the thread count
 * changes no bit and that sky_prefilter_power gives each mip level its power.
 */
#include "atmosphere/sky_prefilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "atmosphere/sky_bake.h"
#include "atmosphere/sky_maps.h"

namespace ilvo {
namespace {

// The prefilter as it reads: for one direction, every source texel in its
// hemisphere weighted by cos^power and solid angle, in double precision.
Rgb plain_prefilter_texel(const std::vector<SkySample>& samples, float power, Vec3 d) {
    // The sums run in double so the reference's own rounding stays well below the 1e-4 tolerance.
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double weights = 0.0;
    for (const SkySample& s : samples) {
        const double c = static_cast<double>(s.direction.x) * d.x + static_cast<double>(s.direction.y) * d.y +
                         static_cast<double>(s.direction.z) * d.z;
        // Samples at 90 degrees or more from d add nothing, so power 0 becomes the
        // solid-angle-weighted mean of the facing hemisphere.
        if (c <= 0.0) continue;
        const double weight = std::pow(c, static_cast<double>(power)) * s.solid_angle;
        r += weight * s.color.r;
        g += weight * s.color.g;
        b += weight * s.color.b;
        weights += weight;
    }
    // Keeps the division finite if no sample faces d.
    const double total = std::max(weights, 1e-12);
    return {static_cast<float>(r / total), static_cast<float>(g / total), static_cast<float>(b / total)};
}

// A source with detail at every scale: a bright spot, a gradient and noise.
SkyLevel patterned_source(std::uint32_t width, std::uint32_t height) {
    SkyLevel level{{}, width, height};
    // A fixed seed makes every run build the same source.
    std::uint32_t state = 12345;
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the state over 2^24 give noise in [0, 1).
            const float noise = static_cast<float>(state >> 8) / 16777216.0f;
            // A single texel at row height / 3 and column width / 5 gets red 500. Sharp lobes must
            // pick it up, which is why the red tolerance scales with the expected value.
            const bool spot = row == height / 3 && column == width / 5;
            level.texels.push_back({spot ? 500.0f : noise, static_cast<float>(column) / width,
                                    static_cast<float>(row) / height + 0.1f * noise});
        }
    }
    return level;
}

TEST(PrefilterSkyLevel, MatchesThePlainSumOverEverySourceTexel) {
    struct Case {
        const char* name;
        std::uint32_t source_width;
        std::uint32_t width;
        float power;
    };
    // The powers match sky_prefilter_power(512, level) below. The output may be narrower than the
    // 32-wide source.
    const Case cases[] = {
        {"level 2 of the game: same size, sharpest lobe", 32, 32, 159.99997f},
        {"level 3: same size", 32, 32, 30.0f},
        {"level 4: half the source's width", 32, 16, 8.125f},
        {"level 5: a quarter", 32, 8, 2.1472f},
        {"level 6: plain hemisphere mean", 32, 4, 0.0f},
    };
    for (const Case& c : cases) {
        const SkyLevel source = patterned_source(c.source_width, c.source_width / 2);
        const std::vector<SkySample> samples = sky_texel_samples(source);
        // The last argument is the processor count, as the thread test below varies it.
        const SkyLevel level = prefilter_sky_level(source, c.width, c.width / 2, c.power, 3);
        ASSERT_EQ(level.width, c.width) << c.name;
        ASSERT_EQ(level.height, c.width / 2) << c.name;
        const std::vector<Vec3> directions = sky_band_directions(c.width, c.width / 2, {0, c.width / 2});
        ASSERT_EQ(level.texels.size(), directions.size()) << c.name;
        for (std::size_t i = 0; i < directions.size(); ++i) {
            const Rgb expected = plain_prefilter_texel(samples, c.power, directions[i]);
            const Rgb got = level.texels[i];
            EXPECT_NEAR(got.r, expected.r, 1e-4f * std::max(1.0f, expected.r)) << c.name << ", texel " << i;
            EXPECT_NEAR(got.g, expected.g, 1e-4f) << c.name << ", texel " << i;
            EXPECT_NEAR(got.b, expected.b, 1e-4f) << c.name << ", texel " << i;
        }
    }
}

TEST(PrefilterSkyLevel, PowerZeroIsTheMeanOfTheHemisphere) {
    // Light only in the upper half: a texel looking straight up sees all of
    // it, one looking straight down none, one on the horizon half.
    SkyLevel source{{}, 16, 8};
    for (std::uint32_t row = 0; row < 8; ++row) {
        for (std::uint32_t column = 0; column < 16; ++column)
            source.texels.push_back({row < 4 ? 1.0f : 0.0f, 0.0f, 0.0f});
    }
    const SkyLevel level = prefilter_sky_level(source, 16, 8, 0.0f, 2);
    EXPECT_GT(level.texels[0].r, 0.9f);
    EXPECT_LT(level.texels[7 * 16].r, 0.1f);
    EXPECT_NEAR(level.texels[3 * 16].r, 0.5f, 0.15f);
}

// Each thread count must match the single-threaded level exactly, not only to within a tolerance.
TEST(PrefilterSkyLevel, ThreadCountChangesNothing) {
    const SkyLevel source = patterned_source(32, 16);
    const SkyLevel one = prefilter_sky_level(source, 16, 8, 8.125f, 1);
    for (const unsigned processors : {2u, 4u, 100u}) {
        const SkyLevel many = prefilter_sky_level(source, 16, 8, 8.125f, processors);
        ASSERT_EQ(many.texels.size(), one.texels.size());
        for (std::size_t i = 0; i < one.texels.size(); ++i) {
            EXPECT_EQ(many.texels[i].r, one.texels[i].r) << processors << " threads, texel " << i;
        }
    }
}

TEST(SkyPrefilterPower, RisesWithTheLevelsSmoothness) {
    struct Case {
        std::uint32_t level;
        float power;
    };
    // For a 512-wide top level the power falls from about 160 at level 2 to 0 at level 6, the
    // plain hemisphere mean.
    const Case cases[] = {{2, 159.99997f}, {3, 30.0f}, {4, 8.125f}, {5, 2.1472f}, {6, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(sky_prefilter_power(512, c.level), c.power, 1e-3f) << "level " << c.level;
}

}  // namespace
}  // namespace ilvo
