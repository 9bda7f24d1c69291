/*
 * Tests the atmosphere model's pieces in the order a sky is built from them. The pieces are ray
 * distances to the ground and to the top of the air, the altitude table's squared spacing and its
 * interpolating lookup, the medium's coefficients, the two phase functions, the sun transmittance
 * table, the fixed set of sphere directions, the multiple-scattering table and the sun's scale.
 * The transmittance table from atmosphere_altitudes is the input that multiple_scattering_table
 * needs. The other tests call only the free functions, with the radii and GAME_SKY from the
 * headers.
 */
#include "atmosphere/atmosphere_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "atmosphere/sky_sampling.h"

namespace ilvo {
namespace {

// The second argument is the cosine from the vertical: -1 is straight down, 1 straight up and 0
// level. ground_distance returns an empty optional when the ray misses the planet.
TEST(AtmosphereRays, GroundAndTopDistances) {
    // Straight down from 1 km up meets the ground after 1 km; straight up
    // leaves the atmosphere after 99 km; level from the ground never hits it.
    const std::optional<float> down = ground_distance(GROUND_RADIUS + 1.0f, -1.0f);
    ASSERT_TRUE(down);
    EXPECT_NEAR(*down, 1.0f, 1e-3f);
    EXPECT_FALSE(ground_distance(GROUND_RADIUS + 1.0f, 1.0f));
    EXPECT_FALSE(ground_distance(VIEWER_RADIUS, 0.0f));
    // A ray that starts on the ground and points into it hits at distance 0, but a level ray there
    // only grazes and counts as a miss, so a tangent touch is never a hit.
    EXPECT_EQ(ground_distance(GROUND_RADIUS, -0.5f), 0.0f) << "on the ground, pointing into it";
    EXPECT_FALSE(ground_distance(GROUND_RADIUS, 0.0f)) << "grazing the ground";
    // The top lies 100 km above the ground, since 1 km up a vertical ray leaves after 99 km, which
    // fits the radii 6360 and 6460 in the next comment.
    EXPECT_NEAR(top_distance(GROUND_RADIUS + 1.0f, 1.0f), 99.0f, 1e-2f);
    // Level from the viewer the ray runs tangentially out: sqrt(6460^2 - 6360.002^2).
    EXPECT_NEAR(top_distance(VIEWER_RADIUS, 0.0f), std::sqrt(1281976.0f), 0.5f);
    // Above the atmosphere and looking away from it, the ray never enters.
    EXPECT_EQ(top_distance(TOP_RADIUS + 10.0f, 0.0f), 0.0f);
}

// altitude_along returns the height above the ground after the given distance along the ray.
// Straight up from the ground, 5 km out is 5 km high.
TEST(AtmosphereRays, AltitudeAlongARay) {
    EXPECT_NEAR(altitude_along(GROUND_RADIUS, 1.0f, 5.0f), 5.0f, 1e-3f);
    // Going 3 km down from 1 km up would give -2 km, and the result is clamped to 0.
    EXPECT_EQ(altitude_along(GROUND_RADIUS + 1.0f, -1.0f, 3.0f), 0.0f) << "never below the ground";
    // Level from the ground, 100 km out: the planet curves away below the ray.
    EXPECT_NEAR(altitude_along(GROUND_RADIUS, 0.0f, 100.0f), std::sqrt(6360.0f * 6360.0f + 100.0f * 100.0f) - 6360.0f,
                1e-2f);
}

// The entries follow 100 * (i / 127)^2 km, so entry 1 is 100 / 127^2, about 0.0062 km, entry 10 is
// about 0.62 km and entry 127 is the 100 km top.
TEST(AltitudeTables, EntriesAreDenserNearTheGround) {
    EXPECT_EQ(table_altitude(0), 0.0f);
    EXPECT_FLOAT_EQ(table_altitude(127), 100.0f);
    EXPECT_NEAR(table_altitude(1), 100.0f / (127.0f * 127.0f), 1e-7f);
}

// Each entry's red holds its own index, so the lookup's red shows the fractional index it read.
// The viewer at 0.002 km maps to 127 * sqrt(0.002 / 100), about 0.568.
TEST(AltitudeTables, LookupInterpolatesBetweenEntries) {
    AltitudeTable table{};
    // Blue is 1 in every entry, so interpolating between any two must give exactly 1 again, as the
    // loop checks.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = {static_cast<float>(i), 0.0f, 1.0f};
    struct Case {
        const char* name;
        float altitude;
        float expected;
    };
    // The top and anything above it read 126.999, not 127: the position is clamped just under the
    // last entry, so the blend never reaches past the end of the table.
    const Case cases[] = {
        {"the ground reads entry 0", 0.0f, 0.0f},
        {"an entry's own altitude reads it", table_altitude(10), 10.0f},
        {"the viewer's altitude lies between entries 0 and 1", VIEWER_ALTITUDE, 0.5679613f},
        {"the top stops just short of the last entry", 100.0f, 126.999f},
        {"above the top stays there", 250.0f, 126.999f},
    };
    for (const Case& c : cases) {
        const Rgb value = lookup_altitude(table, c.altitude);
        EXPECT_NEAR(value.r, c.expected, 1e-3f) << c.name;
        EXPECT_FLOAT_EQ(value.b, 1.0f) << c.name;
    }
}

// The second argument of air_media scales the Mie terms linearly: with 2.2 the Mie scattering and
// the Mie part of the extinction are 2.2 times their base values.
TEST(AirMedia, CoefficientsAtTheGroundAndInTheOzoneLayer) {
    const AirMedia ground = air_media(0.0f, 2.2f);
    EXPECT_FLOAT_EQ(ground.rayleigh.b, 33.1e-3f);
    EXPECT_FLOAT_EQ(ground.mie_scattering, 3.996e-3f * 2.2f);
    EXPECT_FLOAT_EQ(ground.extinction.r, 5.802e-3f + 4.44e-3f * 2.2f) << "no ozone at the ground";
    // At 25 km with the Mie factor 0, the green extinction is the Rayleigh term scaled by exp(-25
    // / 8) plus a constant ozone term.
    const AirMedia ozone_peak = air_media(25.0f, 0.0f);
    EXPECT_NEAR(ozone_peak.extinction.g, 13.558e-3f * std::exp(-25.0f / 8.0f) + 1.881e-3f, 1e-8f);
}

// Both phase functions spread one unit of light over the sphere.
TEST(PhaseFunctions, IntegrateToOneOverTheSphere) {
    // A midpoint rule over the cosine mu in [-1, 1] with slabs of width 2 / STEPS, where the
    // azimuth is integrated exactly as 2 pi.
    constexpr int STEPS = 20000;
    double rayleigh = 0.0;
    double mie = 0.0;
    for (int i = 0; i < STEPS; ++i) {
        const double mu = -1.0 + (i + 0.5) * 2.0 / STEPS;
        rayleigh += rayleigh_phase(static_cast<float>(mu)) * 2.0 * M_PI * (2.0 / STEPS);
        mie += mie_phase(static_cast<float>(mu)) * 2.0 * M_PI * (2.0 / STEPS);
    }
    EXPECT_NEAR(rayleigh, 1.0, 1e-4);
    // Mie's tolerance is a hundred times looser, because its sharp forward peak is harder for the
    // fixed slabs to resolve.
    EXPECT_NEAR(mie, 1.0, 1e-2);
    EXPECT_GT(mie_phase(1.0f), 10.0f * mie_phase(0.0f)) << "aerosols scatter forward";
}

TEST(Transmittance, ClearSkyFadesTowardTheGround) {
    // Each entry is the sun's transmittance at that altitude. The strict rise is checked only up
    // to entry 101, and entry 127 must be exactly 1.
    const AltitudeTable table = atmosphere_altitudes(GAME_SKY);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_LT(table[i].b, table[i + 1].b) << "less air above, more light at entry " << i + 1;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_LE(table[i].b, table[i].r) << "blue is scattered most, entry " << i;
    }
    EXPECT_GT(table[0].r, 0.5f);
    EXPECT_FLOAT_EQ(table[127].g, 1.0f) << "nothing above the top";
}

// The sun is tilted below the horizon, so its direction's y is -sin of the angle.
TEST(Transmittance, IsExactlyZeroWhereThePlanetHidesTheSun) {
    struct Case {
        const char* name;
        float below_horizon;  // radians
    };
    const Case cases[] = {
        {"ten degrees below", 0.1745f},
        // A ray from the ground itself must not march through the planet.
        {"one degree below", 0.01745f},
    };
    for (const Case& c : cases) {
        SkyParams params = GAME_SKY;
        params.sun_direction = {std::cos(c.below_horizon), -std::sin(c.below_horizon), 0.0f};
        const AltitudeTable table = atmosphere_altitudes(params);
        EXPECT_EQ(table[0].r, 0.0f) << c.name;
        EXPECT_EQ(table[0].g, 0.0f) << c.name;
        EXPECT_EQ(table[0].b, 0.0f) << c.name;
        EXPECT_GT(table[127].r, 0.0f) << c.name << ": 100 km up the sun is above the planet's limb";
        for (std::size_t i = 0; i < table.size(); ++i) {
            // An entry counts as shadowed exactly when ground_distance from its altitude toward
            // the sun finds the planet. It must then read exactly 0, and otherwise above 0.
            const bool hidden = ground_distance(GROUND_RADIUS + table_altitude(i), params.sun_direction.y).has_value();
            if (hidden) {
                EXPECT_EQ(table[i].g, 0.0f) << c.name << ", entry " << i;
            } else {
                EXPECT_GT(table[i].g, 0.0f) << c.name << ", entry " << i;
            }
        }
    }
}

// Half the directions, 32, point upward, and the first sits just under the zenith at y = 1 - 1/64.
// Their vector sum stays shorter than one unit, so no side of the sphere dominates.
TEST(SphereDirections, AreUnitVectorsSpreadOverBothHemispheres) {
    const auto directions = sphere_directions();
    int up = 0;
    Vec3 sum;
    for (const Vec3& d : directions) {
        EXPECT_NEAR(dot(d, d), 1.0f, 1e-5f);
        if (d.y > 0.0f) ++up;
        sum = sum + d;
    }
    EXPECT_EQ(up, 32);
    EXPECT_NEAR(directions[0].y, 1.0f - 1.0f / 64.0f, 1e-6f);
    EXPECT_LT(std::sqrt(dot(sum, sum)), 1.0f) << "no direction is favoured";
}

// The table is built from the transmittance table and the sphere directions. Every blue entry lies
// strictly between 0 and 1, and the ground entry exceeds the top one.
TEST(MultipleScattering, AddsLightEverywhere) {
    const AltitudeTable transmittance = atmosphere_altitudes(GAME_SKY);
    const AltitudeTable table = multiple_scattering_table(GAME_SKY, transmittance, sphere_directions());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_GT(table[i].b, 0.0f) << "entry " << i;
        EXPECT_LT(table[i].b, 1.0f) << "entry " << i;
    }
    EXPECT_GT(table[0].b, table[127].b) << "denser air scatters more";
}

// The sun colour is scaled so that its luminance equals the sky's sun illuminance: 7.5 for
// GAME_SKY, and 15 when the bake test doubles it.
TEST(SunScale, GivesTheSunsLightItsIlluminance) {
    const SkyModel model = make_sky_model(GAME_SKY);
    EXPECT_NEAR(luminance(sun_color(model)), 7.5f, 1e-5f);
    EXPECT_GT(sun_color(model).r, sun_color(model).b) << "the low sun is reddened";
}

}  // namespace
}  // namespace ilvo
