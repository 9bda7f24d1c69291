/*
 * Tests saturating_cast from float: the fraction is dropped toward zero, NaN becomes 0, and values
 * or infinities outside the target type clamp to its minimum or maximum.
 */
#include "common/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ilvo {
namespace {

TEST(SaturatingCast, TruncatesTowardZeroAndSaturates) {
    struct Case {
        const char* name;
        float value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"positive fraction truncates down", 2.9f, 2},
        {"negative fraction truncates up", -2.9f, -2},
        {"nan gives zero", std::numeric_limits<float>::quiet_NaN(), 0},
        {"above range saturates", 3.0e9f, std::numeric_limits<std::int32_t>::max()},
        {"below range saturates", -3.0e9f, std::numeric_limits<std::int32_t>::min()},
        {"positive infinity saturates", std::numeric_limits<float>::infinity(),
         std::numeric_limits<std::int32_t>::max()},
        {"negative infinity saturates", -std::numeric_limits<float>::infinity(),
         std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_cast<std::int32_t>(c.value), c.expected) << c.name;
    }
}

TEST(SaturatingCast, UnsignedTargetsClampNegativesToZero) {
    // For unsigned targets the minimum is 0, so -1.5 clamps to it and 300 to 255; 65535.9 is first
    // truncated to 65535, which fits uint16_t exactly.
    EXPECT_EQ(saturating_cast<std::uint8_t>(-1.5f), 0);
    EXPECT_EQ(saturating_cast<std::uint8_t>(300.0f), 255);
    EXPECT_EQ(saturating_cast<std::uint16_t>(65535.9f), 65535);
}

}  // namespace
}  // namespace ilvo
