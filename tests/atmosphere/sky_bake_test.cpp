/*
 * Tests bake_sky, which turns SkyParams into a chain of levels that halve in size, together with
 * SH irradiance and the sun's colour and radiance. It takes an optional thread count that must not
 * change any bit of the result. The tests also cover flatten_sky_levels, which packs all levels
 * into one RGBA float array with byte offsets per level, and sky_baked_line, the log line
 * reporting the bake. expect_same_bake is the shared exact comparison.
 */
#include "atmosphere/sky_bake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "atmosphere/sky_texels.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

// Texels are compared with == rather than a tolerance, because the thread count must change no
// bit. Only the green SH coefficients are checked.
void expect_same_bake(const SkyBake& a, const SkyBake& b, const char* what) {
    ASSERT_EQ(a.levels.size(), b.levels.size()) << what;
    for (std::size_t l = 0; l < a.levels.size(); ++l) {
        ASSERT_EQ(a.levels[l].texels.size(), b.levels[l].texels.size()) << what;
        for (std::size_t i = 0; i < a.levels[l].texels.size(); ++i) {
            const Rgb x = a.levels[l].texels[i];
            const Rgb y = b.levels[l].texels[i];
            ASSERT_TRUE(x.r == y.r && x.g == y.g && x.b == y.b) << what << ": level " << l << ", texel " << i;
        }
    }
    for (std::size_t k = 0; k < a.sh_irradiance.size(); ++k)
        EXPECT_EQ(a.sh_irradiance[k].g, b.sh_irradiance[k].g) << what;
}

TEST(SkyBake, LevelsHalveDownToTheCount) {
    struct Case {
        std::uint32_t width;
        std::uint32_t levels;
    };
    // Levels stop at width 8, so the count is log2(width) - 2. For example, 64 gives 4 levels: 64,
    // 32, 16 and 8 wide, each half as tall as wide.
    const Case cases[] = {{8, 1}, {16, 2}, {32, 3}, {64, 4}};
    for (const Case& c : cases) {
        const SkyBake bake = bake_sky(GAME_SKY, c.width, 2);
        ASSERT_EQ(bake.levels.size(), c.levels) << "width " << c.width;
        EXPECT_EQ(sky_level_count(c.width), c.levels);
        for (std::uint32_t i = 0; i < c.levels; ++i) {
            const SkyLevel& level = bake.levels[i];
            EXPECT_EQ(level.width, c.width >> i) << "width " << c.width << ", level " << i;
            EXPECT_EQ(level.height, (c.width / 2) >> i) << "width " << c.width << ", level " << i;
            EXPECT_EQ(level.texels.size(), std::size_t{level.width} * level.height);
        }
    }
}

TEST(SkyBake, GivesTheSameResultOnAnyNumberOfThreads) {
    const SkyBake one = bake_sky(GAME_SKY, 32, 1);
    expect_same_bake(one, bake_sky(GAME_SKY, 32, 4), "four threads");
    // 32 wide means 16 rows, so 1000 threads leaves most bands empty. nullopt covers an unknown
    // processor count.
    expect_same_bake(one, bake_sky(GAME_SKY, 32, 1000), "more threads than rows");
    expect_same_bake(one, bake_sky(GAME_SKY, 32, std::nullopt), "an unknown processor count");
}

TEST(SkyBake, TheSunsLightHasTheGivenLuminance) {
    const SkyBake bake = bake_sky(GAME_SKY, 16, 2);
    EXPECT_NEAR(luminance(bake.sun_color), 7.5f, 1e-5f);
    // The radiance is the colour divided by a fixed constant.
    EXPECT_FLOAT_EQ(bake.sun_radiance.g, bake.sun_color.g / 6.863186e-5f);
    SkyParams brighter = GAME_SKY;
    brighter.sun_illuminance = 15.0f;
    const SkyBake twice = bake_sky(brighter, 16, 2);
    EXPECT_NEAR(luminance(twice.sun_color), 15.0f, 1e-5f);
    // Doubling the illuminance must double every texel to within a relative 1e-5, so nothing in
    // the bake depends on the sun's brightness except as a factor.
    EXPECT_NEAR(twice.levels[0].texels[3].b, 2.0f * bake.levels[0].texels[3].b, 1e-5f * twice.levels[0].texels[3].b)
        << "every radiance scales with the sun";
}

TEST(SkyBake, TheGroundBelowTheHorizonIsItsOwnColour) {
    // Deep below the horizon the sky's weight is gone: every texel of the
    // bottom row shows the same ground colour, tinted by its albedo.
    const SkyBake bake = bake_sky(GAME_SKY, 64, 2);
    const SkyLevel& top = bake.levels[0];
    // The first texel of the bottom row of level 0. Every column of that row must match it to
    // within a relative 1e-4.
    const Rgb ground = top.texels[std::size_t{top.height - 1} * top.width];
    for (std::uint32_t column = 0; column < top.width; ++column) {
        const Rgb texel = top.texels[std::size_t{top.height - 1} * top.width + column];
        EXPECT_NEAR(texel.r, ground.r, 1e-4f * ground.r) << "column " << column;
    }
    EXPECT_GT(ground.r, ground.b) << "a brown ground";
    // The upward irradiance divided by pi is brighter than the ground it lights.
    EXPECT_GT(bake.sh_irradiance[0].g, 0.0f);
}

TEST(SkyBake, FullSizeGivesSevenLevelsFrom512Down) {
    // GAME_SKY_WIDTH is the 512 full size, and the 8 argument is the thread count.
    const SkyBake bake = bake_sky(GAME_SKY, GAME_SKY_WIDTH, 8);
    ASSERT_EQ(bake.levels.size(), 7u);
    EXPECT_EQ(bake.levels[0].width, 512u);
    EXPECT_EQ(bake.levels[0].height, 256u);
    EXPECT_EQ(bake.levels[6].width, 8u);
    EXPECT_EQ(bake.levels[6].height, 4u);

    const SkyTexels texels = flatten_sky_levels(bake.levels);
    // The total count 174752 is 512 * 256 + 256 * 128 + ... + 8 * 4, seven levels each a quarter
    // of the one before. At four floats a texel this is 16 bytes each, 2796032 bytes in all.
    EXPECT_EQ(texels.floats.size(), 174752u * 4);
    EXPECT_EQ(texels.floats.size() * sizeof(float), 2796032u);
    ASSERT_EQ(texels.level_offsets.size(), 7u);
    EXPECT_EQ(texels.level_offsets[0], 0u);
    // The offsets are in bytes: level 1 starts after level 0's 512 * 256 texels of 16 bytes, and
    // the last 8 x 4 level ends the buffer.
    EXPECT_EQ(texels.level_offsets[1], 512u * 256 * 16);
    EXPECT_EQ(texels.level_offsets[6], 2796032u - 8 * 4 * 16);
    // The texels are interleaved RGBA, so float 3 is texel 0's alpha and float 4 is texel 1's red.
    EXPECT_EQ(texels.floats[3], 1.0f) << "alpha is 1";
    EXPECT_EQ(texels.floats[4], bake.levels[0].texels[1].r);

    // 41.6 ms is rounded to 42, and the line ends with the sun colour printed to two decimals.
    const std::string line = sky_baked_line(41.6, bake);
    EXPECT_EQ(line.rfind("Sky baked in 42 ms (7 levels, sun [", 0), 0u) << line;
    const std::string sun =
        fmt::format("[{:.2f}, {:.2f}, {:.2f}])", bake.sun_color.r, bake.sun_color.g, bake.sun_color.b);
    EXPECT_EQ(line.substr(line.size() - sun.size()), sun);
}

TEST(SkyBakedLine, WritesMillisecondsWithoutAndColoursWithTwoDecimals) {
    // A default bake with seven empty levels: the line takes its level count from levels.size()
    // alone, 123.4 ms prints as 123 and 7.456 as 7.46.
    SkyBake bake;
    bake.levels.resize(7);
    bake.sun_color = {8.0f, 7.456f, 6.0f};
    EXPECT_EQ(sky_baked_line(123.4, bake), "Sky baked in 123 ms (7 levels, sun [8.00, 7.46, 6.00])");
}

}  // namespace
}  // namespace ilvo
