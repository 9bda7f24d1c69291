/*
 * Tests decimal text both ways: shortest_decimal writes floats and doubles with the fewest digits
 * that read back to the same value, never in exponent form; parse_decimal accepts only an optional
 * sign and ASCII digits within the target type's range; parse_float accepts decimals, exponents
 * and the words for infinity and NaN, taking out-of-range magnitudes to infinity or signed zero.
 */
#include "common/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace ilvo {
namespace {

TEST(ShortestDecimal, FewestDigitsWithoutExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // 16777217 needs 25 significant bits, one more than a float holds, so the literal is already
    // 16777216 and that is what gets written; 3.4028235e38f is the largest finite float, written
    // out in full.
    const Case cases[] = {
        {200.0f, "200"},
        {12.5f, "12.5"},
        {0.0000001f, "0.0000001"},
        {0.1f, "0.1"},
        {-7.25f, "-7.25"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0e38f, "100000000000000000000000000000000000000"},
        {3.4028235e38f, "340282350000000000000000000000000000000"},
        {1.0e-45f, "0.000000000000000000000000000000000000000000001"},
        {16777217.0f, "16777216"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortest_decimal(c.value), c.text) << c.text;
    }
    // The double overload also gives 0.1, because that is the shortest text that reads back as the
    // double nearest to it.
    EXPECT_EQ(shortest_decimal(0.1), "0.1");
    EXPECT_EQ(shortest_decimal(1.0e20), "100000000000000000000");
}

TEST(ParseDecimal, PlainDigitsWithAnOptionalSign) {
    EXPECT_EQ(parse_decimal<std::uint8_t>("255"), 255);
    EXPECT_EQ(parse_decimal<std::uint8_t>("+7"), 7);
    EXPECT_EQ(parse_decimal<std::uint8_t>("007"), 7);
    EXPECT_EQ(parse_decimal<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parse_decimal<std::int64_t>("+42"), 42);
    // Each refused text breaks one rule: empty, a bare sign, above 255, a negative or minus zero
    // for an unsigned type, two signs, a space before or after, a fraction, hex, an exponent, or a
    // digit outside ASCII.
    const char* refused[] = {"", "+", "256", "-1", "-0", "+-1", "++1", "1 ", " 1", "1.0", "0x10", "1e2", "٣"};
    for (const char* text : refused) {
        EXPECT_EQ(parse_decimal<std::uint8_t>(text), std::nullopt) << text;
    }
    EXPECT_EQ(parse_decimal<std::int64_t>("+-1"), std::nullopt);
    // One past the int64 maximum is refused, although its negation is accepted as the int64
    // minimum.
    EXPECT_EQ(parse_decimal<std::int64_t>("9223372036854775808"), std::nullopt);
}

TEST(ParseFloat, DecimalsAndTheWordsForSpecialValues) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"250.5", 250.5f},
        {"+12.5", 12.5f},
        {"-3", -3.0f},
        {"1e-3", 0.001f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1E2", 100.0f},
        {"inf", INFINITY},
        {"-Infinity", -INFINITY},
        {"1e50", INFINITY},
        {"-1e50", -INFINITY},
        {"1e-50", 0.0f},
        // Beyond the double range as well.
        {"1e400", INFINITY},
        {"-1.5e+99999", -INFINITY},
        {"0.0001e400", INFINITY},
        {"1e99999999999999999999", INFINITY},
        {"1e-400", 0.0f},
        {"123456e-400", 0.0f},
        {"100000000000000000000000000000000000000000000000000e-400", 0.0f},
    };
    for (const Case& c : cases) {
        const std::optional<float> value = parse_float(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
    EXPECT_TRUE(std::isnan(*parse_float("NaN")));
    // Underflow keeps the sign: both negative tiny values come back as negative zero, which
    // compares equal to 0.0f, so signbit is what tells them apart.
    EXPECT_TRUE(std::signbit(*parse_float("-1e-50")));
    EXPECT_TRUE(std::signbit(*parse_float("-1e-400")));
    const char* refused[] = {"", "+", "abc", "1.5x", "+-1", "nan(1)", "0x1p3", " 1", "1,5", "."};
    for (const char* text : refused) {
        EXPECT_EQ(parse_float(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace ilvo
