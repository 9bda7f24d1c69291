/*
 * Tests the helpers that lay out and fill equirectangular sky maps. sky_bands splits rows among
 * processors, and sky_band_directions gives each texel's centre direction for a band of rows.
 * sky_texel_samples pairs each texel with its solid angle, parallel_sky_rows fills a level by
 * calling a sample function over those bands, and downsample_sky_level halves a level by 2 x 2
 * averaging. The directions tested here are the layout a shader inverts to find texels again.
 */
#include "atmosphere/sky_maps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "atmosphere/atmosphere_model.h"

namespace ilvo {
namespace {

TEST(SkyBands, SplitTheRowsOverTheProcessors) {
    struct Case {
        const char* name;
        std::uint32_t height;
        std::optional<unsigned> processors;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> bands;
    };
    // There are min(processors, height) bands, each ceil(height / count) rows clamped to the
    // height. For 9 rows and 6 processors that is 2 rows per band, so the sixth band {9, 9} is
    // empty.
    const Case cases[] = {
        {"one processor takes every row", 4, 1, {{0, 4}}},
        {"rows divide evenly", 8, 4, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
        {"the last band is shorter", 10, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
        {"a band past the last row is empty", 9, 6, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 9}, {9, 9}}},
        {"more processors than rows: one row each", 3, 64, {{0, 1}, {1, 2}, {2, 3}}},
        {"an unknown count means four", 8, std::nullopt, {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> bands;
        for (const SkyBand& band : sky_bands(c.height, c.processors)) bands.emplace_back(band.first_row, band.end_row);
        EXPECT_EQ(bands, c.bands) << c.name;
    }
}

TEST(SkyTexels, DirectionsRunFromTheZenithDownAndAroundFromMinusX) {
    const std::vector<Vec3> directions = sky_band_directions(8, 4, {0, 4});
    ASSERT_EQ(directions.size(), 32u);
    // Row 0 is the band nearest the zenith; column 0 starts just past -X.
    const float theta0 = 0.5f / 4.0f * PI;
    const float phi0 = (0.5f / 8.0f - 0.5f) * 2.0f * PI;
    EXPECT_NEAR(directions[0].y, std::cos(theta0), 1e-6f);
    EXPECT_NEAR(directions[0].x, std::sin(theta0) * std::cos(phi0), 1e-6f);
    EXPECT_NEAR(directions[0].z, std::sin(theta0) * std::sin(phi0), 1e-6f);
    EXPECT_LT(directions[31].y, -0.9f) << "the last row looks down";
    // The middle rows straddle the horizon.
    EXPECT_GT(directions[8].y, 0.0f);
    EXPECT_LT(directions[16].y, 0.0f);
    // A shader finds each texel again from its direction.
    for (std::size_t i = 0; i < directions.size(); ++i) {
        const Vec3 d = directions[i];
        // atan2 and acos invert the layout. Truncating u * width and v * height gives back the
        // column and the row.
        const float u = std::atan2(d.z, d.x) / (2.0f * PI) + 0.5f;
        const float v = std::acos(d.y) / PI;
        EXPECT_EQ(static_cast<std::size_t>(u * 8.0f), i % 8) << "texel " << i;
        EXPECT_EQ(static_cast<std::size_t>(v * 4.0f), i / 8) << "texel " << i;
    }
    // The band of row 2 alone must give the same direction as texel 16, row 2 times width 8, of
    // the full map.
    const std::vector<Vec3> band = sky_band_directions(8, 4, {2, 3});
    ASSERT_EQ(band.size(), 8u);
    EXPECT_EQ(band[0].y, directions[16].y);
}

TEST(SkyTexels, SolidAnglesCoverTheSphere) {
    SkyLevel level{std::vector<Rgb>(64 * 32, Rgb{1.0f, 2.0f, 3.0f}), 64, 32};
    // Solid angles follow sin of the angle from the zenith, so a row-0 texel near the pole is
    // smaller than a row-16 texel at the horizon, and 64 x 32 of them sum to 4 pi within 1e-2.
    const std::vector<SkySample> samples = sky_texel_samples(level);
    ASSERT_EQ(samples.size(), level.texels.size());
    float total = 0.0f;
    for (const SkySample& s : samples) total += s.solid_angle;
    EXPECT_NEAR(total, 4.0f * PI, 1e-2f);
    EXPECT_EQ(samples[5].color.g, 2.0f);
    EXPECT_LT(samples[0].solid_angle, samples[16 * 64].solid_angle) << "texels shrink toward the poles";
}

TEST(ParallelSkyRows, FillsEveryTexelInRowMajorOrderWhateverTheThreadCount) {
    // Each texel's colour encodes its direction, so a misplaced band shows.
    const SkySampleFunction sample = [](Vec3 d) { return Rgb{d.x, d.y, d.z}; };
    const std::vector<Vec3> directions = sky_band_directions(16, 8, {0, 8});
    for (const std::optional<unsigned> processors :
         {std::optional<unsigned>{1}, std::optional<unsigned>{3}, std::optional<unsigned>{8},
          std::optional<unsigned>{100}, std::optional<unsigned>{}}) {
        const SkyLevel level = parallel_sky_rows(16, 8, sample, processors);
        EXPECT_EQ(level.width, 16u);
        EXPECT_EQ(level.height, 8u);
        ASSERT_EQ(level.texels.size(), directions.size());
        for (std::size_t i = 0; i < directions.size(); ++i) {
            EXPECT_EQ(level.texels[i].g, directions[i].y)
                << "texel " << i << ", " << processors.value_or(0) << " threads";
            EXPECT_EQ(level.texels[i].b, directions[i].z)
                << "texel " << i << ", " << processors.value_or(0) << " threads";
        }
    }
}

// Each band gets its own copy of the sample function. A 4 x 4 level on 2 processors is two bands
// of 8 texels, and each counts 1 to 8, whereas a single shared copy would run 1 to 16.
TEST(ParallelSkyRows, EachBandSamplesWithItsOwnCopy) {
    // A counting sample function: with a shared copy the counts would mix.
    const SkySampleFunction counting = [count = 0.0f](Vec3) mutable {
        count += 1.0f;
        return Rgb{count, 0.0f, 0.0f};
    };
    const SkyLevel level = parallel_sky_rows(4, 4, counting, 2);
    const float expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    for (std::size_t i = 0; i < level.texels.size(); ++i) EXPECT_EQ(level.texels[i].r, expected[i]) << "texel " << i;
}

TEST(DownsampleSkyLevel, AveragesEachTwoByTwoBlock) {
    // Texel i has red i, so 4 x 2 becomes 2 x 1 with texel 0 averaging 0, 1, 4 and 5.
    SkyLevel level{{}, 4, 2};
    for (int i = 0; i < 8; ++i) level.texels.push_back({static_cast<float>(i), 1.0f, 0.0f});
    const SkyLevel half = downsample_sky_level(level);
    EXPECT_EQ(half.width, 2u);
    EXPECT_EQ(half.height, 1u);
    ASSERT_EQ(half.texels.size(), 2u);
    EXPECT_FLOAT_EQ(half.texels[0].r, (0.0f + 1.0f + 4.0f + 5.0f) / 4.0f);
    EXPECT_FLOAT_EQ(half.texels[1].r, (2.0f + 3.0f + 6.0f + 7.0f) / 4.0f);
    EXPECT_FLOAT_EQ(half.texels[1].g, 1.0f);
}

}  // namespace
}  // namespace ilvo
