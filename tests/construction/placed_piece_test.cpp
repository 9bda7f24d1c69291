/*
 * Checks how a placed piece's maximum hit points follow from its type and quality, and how its hit
 * points become a whole percentage from 1 to 100. The table test pins named cases, including types
 * outside the table, types of 0 hit points and NaN. The boundary test holds hp_percent_of against
 * rounded_percent, a reference built on std::round, at and around every half-percent boundary.
 */
#include "construction/placed_piece.h"

#include "../support/piece_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ilvo {
namespace {

using test::one_type_per_kind;

// The expected values follow base × (quality + 50) / 100: quality 1 gives 100 × 51 / 100 = 51, and
// quality 100 gives 150.
TEST(PieceMaxHp, ScalesTheTypeByQuality) {
    const PieceDef def{"piso", "Piso", PieceKind::floor, PieceMaterial::stone, 100.0f, 0, {}};
    struct Case {
        std::uint8_t quality;
        float expected;
    };
    const Case cases[] = {{50, 100.0f}, {100, 150.0f}, {1, 51.0f}};
    for (const Case& c : cases) {
        PlacedPiece p;
        p.quality = c.quality;
        EXPECT_FLOAT_EQ(piece_max_hp(def, p), c.expected) << "quality " << int{c.quality};
    }
}

TEST(HpPercent, RoundsAndClamps) {
    PieceTable table = one_type_per_kind();
    table.pieces.push_back(PieceDef{"fantasma", "Fantasma", PieceKind::floor, PieceMaterial::wood, 0.0f, 0, {}});
    // 7 is the index push_back gives the zero-hit-point type, so it holds only while the fixture
    // table has seven types.
    const std::uint16_t zero_hp_type = 7;
    struct Case {
        const char* name;
        std::uint16_t type;
        float hp;
        std::uint8_t expected;
    };
    // Quality 50 makes the maximum equal to the type's 100 hit points.
    const Case cases[] = {
        {"37.4 % rounds down", 0, 37.4f, 37},
        {"37.5 % rounds half away from zero", 0, 37.5f, 38},
        {"0.2 % is raised to 1", 0, 0.2f, 1},
        {"no hit points at all is raised to 1", 0, 0.0f, 1},
        {"above the maximum is lowered to 100", 0, 180.0f, 100},
        {"exactly the maximum", 0, 100.0f, 100},
        {"a type outside the table", 99, 3.0f, 100},
        {"a type of 0 hit points and a piece of 0", zero_hp_type, 0.0f, 1},
        {"a type of 0 hit points and a piece of 5", zero_hp_type, 5.0f, 100},
        {"NaN hit points", 0, std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hp_percent(table, PlacedPiece{1, c.hp, c.type, 1, 1, 0, 0, 50}), c.expected) << c.name;
    }
}

// The percentage as round() and a saturating conversion give it, which the
// form without a call must match to the bit.
std::uint8_t rounded_percent(float hp, float max_hp) {
    const float percent = std::round(hp / max_hp * 100.0f);
    // NaN fails both comparisons, so without the isnan test it would reach the cast; it is
    // reported as 1, like anything below 1 %.
    if (std::isnan(percent) || percent < 1.0f) return 1;
    return percent > 100.0f ? 100 : static_cast<std::uint8_t>(percent);
}

TEST(HpPercent, MatchesRoundingHalfAwayFromZeroAtEveryBoundary) {
    for (const float max_hp : {100.0f, 51.0f, 333.0f, 0.0f, -40.0f}) {
        // Boundaries from -2 to 102 reach past both clamps, and the maxima of 0 and -40 drive the
        // quotient to infinities, NaN and negative percentages.
        for (int boundary = -2; boundary <= 102; ++boundary) {
            // Hit points whose percentage lies a few steps either side of k + 0.5.
            float hp = (static_cast<float>(boundary) + 0.5f) * max_hp / 100.0f;
            // Eight steps down and sixteen up make the checked values straddle the computed point,
            // which itself may land a little off the exact half.
            for (int step = 0; step < 8; ++step) hp = std::nextafter(hp, -std::numeric_limits<float>::infinity());
            for (int step = 0; step < 16; ++step) {
                EXPECT_EQ(hp_percent_of(hp, max_hp), rounded_percent(hp, max_hp)) << hp << " of " << max_hp;
                hp = std::nextafter(hp, std::numeric_limits<float>::infinity());
            }
        }
    }
    // Infinities, NaN, a value near the float maximum, negative zero and a tiny positive value,
    // each against a maximum of 100.
    const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3.0e38f, -0.0f, 1.0e-30f};
    for (const float hp : odd) {
        EXPECT_EQ(hp_percent_of(hp, 100.0f), rounded_percent(hp, 100.0f)) << hp;
    }
}

}  // namespace
}  // namespace ilvo
