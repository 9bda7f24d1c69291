/*
 * Tests sample_sky and its horizon variants on a single SkyModel built from GAME_SKY once per
 * suite. The helper sky samples with a fresh ViewRayMemo on every call, so its results serve as
 * the reference that shared-memo and variant calls must equal bit for bit. Directions below the
 * horizon fall back to the horizon colour. sky_above_horizon instead returns black there, and
 * sky_with_ground fades toward a given ground colour.
 */
#include "atmosphere/sky_sampling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "atmosphere/sky_maps.h"

namespace ilvo {
namespace {

class SkySampling : public testing::Test {
protected:
    // Building the model is costly, so it is made once before the suite and deleted after it. The
    // tests only read it through model_.
    static void SetUpTestSuite() { model_ = new SkyModel(make_sky_model(GAME_SKY)); }
    static void TearDownTestSuite() { delete model_; }

    // A new memo for each call keeps earlier samples from touching the result.
    static Rgb sky(Vec3 d) {
        ViewRayMemo memo;
        return sample_sky(*model_, d, memo);
    }

    static SkyModel* model_;
};
SkyModel* SkySampling::model_ = nullptr;

// Exact equality, since the memo and clamping paths must give the very same floats.
void expect_same(Rgb a, Rgb b, const char* what) {
    EXPECT_EQ(a.r, b.r) << what;
    EXPECT_EQ(a.g, b.g) << what;
    EXPECT_EQ(a.b, b.b) << what;
}

TEST_F(SkySampling, DaySkyIsBlueAboveAndBrightestTowardTheSun) {
    const Rgb zenith = sky({0.0f, 1.0f, 0.0f});
    EXPECT_GT(zenith.b, zenith.r);
    EXPECT_GT(zenith.b, 0.0f);
    const Vec3 sun = GAME_SKY.sun_direction;
    const Rgb near_sun = sky(sun);
    // Mirroring x and z keeps the elevation but turns the view to the side away from the sun.
    const Rgb away = sky({-sun.x, sun.y, -sun.z});
    EXPECT_GT(luminance(near_sun), luminance(away));
    EXPECT_GT(luminance(near_sun), luminance(zenith));
}

TEST_F(SkySampling, BelowTheHorizonLooksAtTheHorizon) {
    // A downward direction samples the horizon in its own azimuth, (0.6, -0.8, 0) giving the same
    // as (1, 0, 0), and input is normalised first, so (3, 0, 4) equals (0.6, 0, 0.8).
    expect_same(sky({0.6f, -0.8f, 0.0f}), sky({1.0f, 0.0f, 0.0f}), "a downward direction");
    expect_same(sky({3.0f, 0.0f, 4.0f}), sky({0.6f, 0.0f, 0.8f}), "directions are normalised");
}

TEST_F(SkySampling, TheHorizonCountsAsSky) {
    const Rgb ground{0.5f, 0.25f, 0.125f};
    const Vec3 horizon{1.0f, 0.0f, 0.0f};
    const Vec3 just_below{1.0f, -1e-4f, 0.0f};
    ViewRayMemo memo;
    // y = 0 exactly still counts as sky in both variants, but y = -1e-4 already turns the
    // above-horizon variant black.
    expect_same(sky_above_horizon(*model_, horizon, memo), sky(horizon), "above-horizon map at y = 0");
    expect_same(sky_with_ground(*model_, ground, horizon, memo), sky(horizon), "map with ground at y = 0");
    expect_same(sky_above_horizon(*model_, just_below, memo), Rgb{}, "above-horizon map just below");
}

TEST_F(SkySampling, BelowTheHorizonTheSkyFadesIntoTheGround) {
    const Rgb ground{0.5f, 0.25f, 0.125f};
    ViewRayMemo memo;
    // At y = -0.25 the sky keeps exp(-3), about 5 %, of the weight.
    const Vec3 d{std::sqrt(1.0f - 0.0625f), -0.25f, 0.0f};
    // The blend is horizon * w + ground * (1 - w), where sky(d) gives the horizon colour because d
    // lies below it.
    const Rgb blended = sky_with_ground(*model_, ground, d, memo);
    const float w = std::exp(-3.0f);
    const Rgb horizon = sky(d);
    EXPECT_NEAR(blended.r, horizon.r * w + ground.r * (1.0f - w), 1e-5f);
    EXPECT_NEAR(blended.b, horizon.b * w + ground.b * (1.0f - w), 1e-5f);
    // Looking nearly straight down leaves the sky no visible weight, so only the ground colour
    // remains.
    const Rgb straight_down = sky_with_ground(*model_, ground, {0.001f, -1.0f, 0.0f}, memo);
    EXPECT_NEAR(straight_down.g, ground.g, 1e-4f);
}

TEST_F(SkySampling, AMemoNeverChangesAResult) {
    ViewRayMemo shared;
    // One memo is reused across all 512 texel directions of a 32 x 16 map, and every result must
    // still equal a fresh sample.
    for (const Vec3& d : sky_band_directions(32, 16, {0, 16})) {
        expect_same(sample_sky(*model_, d, shared), sky(d), "memo against a fresh one");
    }
}

TEST_F(SkySampling, TheSunsDiscIsNotPartOfTheSky) {
    // The sky toward the sun must stay under a thousandth of the sun's luminance spread over its
    // disc, so the disc is drawn apart from the sky map.
    EXPECT_LT(luminance(sky(GAME_SKY.sun_direction)), luminance(sun_color(*model_)) / SUN_DISC_SOLID_ANGLE * 1e-3f);
}

}  // namespace
}  // namespace ilvo
