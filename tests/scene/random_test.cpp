/*
 * Pins the scene's deterministic random helpers to exact outputs: Lcg seeding and its draw
 * sequence, the integer hashes hash_1d and hash_2d, smoothstep, and the value-noise functions
 * built on them. Value noise is checked against the hashes at lattice points, at halfway points
 * and at negative positions. A change to a hash or to the fade curve therefore fails several tests
 * at once.
 */
#include "scene/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ilvo {
namespace {

// Draws are multiples of 2^-24 (about 6e-8): a tolerance of 1e-8 pins each one.
constexpr double DRAW_TOLERANCE = 1e-8;

// Exact states are compared, so any change to how from_seed mixes the seed fails here; seed 0 must
// still give a nonzero state.
TEST(Lcg, SeedsGiveTheStatesOfTheWorldStreams) {
    struct Case {
        const char* name;
        std::uint64_t seed;
        std::uint64_t state;
    };
    const Case cases[] = {
        {"building placement", 1234, 0xCF107DDA20068839ull},
        {"outskirts", 4242, 0x9205921DFC9CD8F9ull},
        {"street props and trees", 555, 0x8DB1D9B3FF8237DEull},
        {"zero seed is the increment", 0, 0x14057B7EF767814Full},
    };
    for (const Case& c : cases) EXPECT_EQ(Lcg::from_seed(c.seed).state, c.state) << c.name;
}

// Draws from one stream depend on call order, so the four values are checked in sequence; an extra
// draw or a reordering shifts every later value.
TEST(Lcg, DrawsInOrder) {
    Lcg placement = Lcg::from_seed(1234);
    EXPECT_NEAR(placement.next_f32(), 0.21421301, DRAW_TOLERANCE);
    EXPECT_NEAR(placement.next_f32(), 0.71183532, DRAW_TOLERANCE);
    EXPECT_NEAR(placement.next_f32(), 0.75384468, DRAW_TOLERANCE);
    EXPECT_NEAR(placement.next_f32(), 0.57191533, DRAW_TOLERANCE);

    Lcg zero = Lcg::from_seed(0);
    EXPECT_NEAR(zero.next_f32(), 0.10169876, DRAW_TOLERANCE);
}

// At the origin with seed 0 both hashes give exactly 0. The other points fix values to within the
// few ULPs that EXPECT_FLOAT_EQ allows.
TEST(Hash, KnownValues) {
    struct Case {
        const char* name;
        float value;
        float expected;
    };
    const Case cases[] = {
        {"hash_1d origin", hash_1d(0, 0), 0.0f},
        {"hash_2d origin", hash_2d(0, 0, 0), 0.0f},
        {"hash_2d (1, 0)", hash_2d(1, 0, 0), 0.85883361f},
        {"hash_2d (0, 1)", hash_2d(0, 1, 0), 0.19310685f},
        {"wall material hash of building 1", hash_1d(1, 4711), 0.07771081f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.value, c.expected) << c.name;
}

// Seed 0xFFFFFFFF and the int32 extremes push the hash arithmetic to its limits, and every result
// must still lie in [0, 1].
TEST(Hash, StaysInUnitRangeForExtremeInputs) {
    const std::int32_t extremes[] = {INT32_MIN, -1, 0, 1, INT32_MAX};
    for (const std::int32_t a : extremes) {
        for (const std::int32_t b : extremes) {
            const float h2 = hash_2d(a, b, 0xFFFFFFFFu);
            EXPECT_GE(h2, 0.0f);
            EXPECT_LE(h2, 1.0f);
        }
        const float h1 = hash_1d(a, 0xFFFFFFFFu);
        EXPECT_GE(h1, 0.0f);
        EXPECT_LE(h1, 1.0f);
    }
}

// Exact equality is required because the lattice-point test below compares noise with hashes
// exactly, which needs weights of exactly 0 or 1.
TEST(Smoothstep, EndsAndMiddle) {
    EXPECT_EQ(smoothstep(0.0f), 0.0f);
    EXPECT_EQ(smoothstep(1.0f), 1.0f);
    EXPECT_EQ(smoothstep(0.5f), 0.5f);
}

// At integer coordinates the fraction is 0, so the noise must equal the corner hash bit for bit;
// the negative points also exercise the floor.
TEST(ValueNoise, LatticePointsReturnTheirHash) {
    const std::int32_t points[][2] = {{0, 0}, {1, 0}, {0, 1}, {-3, 7}, {12, -5}};
    for (const auto& p : points) {
        EXPECT_EQ(value_noise(static_cast<float>(p[0]), static_cast<float>(p[1]), 99), hash_2d(p[0], p[1], 99));
        EXPECT_EQ(value_noise_1d(static_cast<float>(p[0]), 99), hash_1d(p[0], 99));
    }
}

// At x = 0.5 the weight smoothstep(0.5) is 0.5, giving the mean of hash_2d(0,0,0) = 0 and
// hash_2d(1,0,0) ≈ 0.8588, that is 0.4294.
TEST(ValueNoise, HalfwayIsTheMeanOfTheTwoCorners) {
    EXPECT_FLOAT_EQ(value_noise(0.5f, 0.0f, 0), 0.42941681f);
    EXPECT_FLOAT_EQ(value_noise_1d(0.5f, 7), (hash_1d(0, 7) + hash_1d(1, 7)) * 0.5f);
}

// Truncating toward zero would place -0.25 in column 0. Flooring places it in column -1 with
// fraction 0.75, so the column-0 corner gets weight smoothstep(0.75).
TEST(ValueNoise, NegativeCoordinatesFloorDownwards) {
    // -0.25 lies between columns -1 and 0, a quarter of the way from 0 back to -1.
    const float w = smoothstep(0.75f);
    const float expected = hash_2d(0, 4, 3) * w + hash_2d(-1, 4, 3) * (1.0f - w);
    EXPECT_EQ(value_noise(-0.25f, 4.0f, 3), expected);
    const float expected_1d = hash_1d(0, 3) * w + (1.0f - w) * hash_1d(-1, 3);
    EXPECT_EQ(value_noise_1d(-0.25f, 3), expected_1d);
}

}  // namespace
}  // namespace ilvo
