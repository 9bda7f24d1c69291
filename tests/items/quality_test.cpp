/*
 * Checks that a float product quality becomes a whole quality from 1 to 100, rounding half away
 * from zero, and that a tool's quality gives a bonus of a tenth of its distance from 50.
 */
#include "items/quality.h"

#include <gtest/gtest.h>

#include <limits>

namespace ilvo {
namespace {

TEST(ProductQuality, RoundsHalfAwayFromZeroIntoOneToHundred) {
    struct Case {
        const char* name;
        float quality;
        int expected;
    };
    // Traced: 42.5 gives 43, 180 and infinity are capped at 100, and zero, negatives and NaN all
    // end at 1.
    const Case cases[] = {
        {"half rounds up", 42.5f, 43},
        {"below half rounds down", 42.49f, 42},
        {"zero is raised to one", 0.0f, 1},
        {"negative is raised to one", -7.0f, 1},
        {"above range is capped", 180.0f, 100},
        {"infinity is capped", std::numeric_limits<float>::infinity(), 100},
        {"nan stays a valid quality", std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(product_quality(c.quality), c.expected) << c.name;
    }
}

TEST(ToolQualityBonus, TenthOfTheDistanceFromFifty) {
    EXPECT_FLOAT_EQ(tool_quality_bonus(50), 0.0f);
    EXPECT_FLOAT_EQ(tool_quality_bonus(100), 5.0f);
    EXPECT_FLOAT_EQ(tool_quality_bonus(1), -4.9f);
}

}  // namespace
}  // namespace ilvo
