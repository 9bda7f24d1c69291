/*
 * Pins random_appearance to fixed output bytes for chosen seed pairs. It also checks that the
 * 16-byte overload reads its seed as two little-endian 64-bit words, and sweeps 2000 seeds to keep
 * the model and skin bytes within their ranges. Results are compared through bytes_of, so any
 * change to the generator or to the field order of Appearance shows up as a byte mismatch.
 */
#include "protocol/appearance.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace ilvo {
namespace {

// Bytes in record order: model, skin, top RGB, bottom RGB.
std::array<std::uint8_t, 8> bytes_of(const Appearance& a) {
    return {a.model, a.skin, a.top[0], a.top[1], a.top[2], a.bottom[0], a.bottom[1], a.bottom[2]};
}

// Each expected array is the full output for its seed pair. The first and last cases expect the
// same bytes, so a generator change that breaks that equality fails both of them.
TEST(RandomAppearance, SeedsGiveTheirLooks) {
    struct Case {
        const char* what;
        std::uint64_t s0;
        std::uint64_t s1;
        std::array<std::uint8_t, 8> bytes;
    };
    const Case cases[] = {
        {"zero seed: top row 1 +10, bottom row 6 +4", 0, 0, {1, 4, 35, 35, 38, 114, 114, 116}},
        {"s0 = 1: top row 12 +2, bottom row 0 -2", 1, 0, {0, 3, 172, 37, 37, 38, 53, 83}},
        {"s1 = 1 is rotated before the mix: top row 6 +5, bottom row 7 +3", 0, 1, {0, 0, 65, 90, 125, 93, 68, 48}},
        {"mixed words: top row 6 -4, bottom row 4 -9",
         0x0123456789abcdefull,
         0xfedcba9876543210ull,
         {0, 0, 56, 81, 116, 161, 141, 101}},
        {"all ones cancel out to the zero seed's state",
         0xffffffffffffffffull,
         0xffffffffffffffffull,
         {1, 4, 35, 35, 38, 114, 114, 116}},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_of(random_appearance(c.s0, c.s1)), c.bytes) << c.what;
}

// Byte 0 is the low byte of s0 and byte 8 is the low byte of s1. The mixed array is each word of
// the 64-bit case written lowest byte first.
TEST(RandomAppearance, SixteenBytesAreTwoLittleEndianWords) {
    std::array<std::uint8_t, 16> seed{};
    seed[0] = 1;  // s0 = 1
    EXPECT_EQ(random_appearance(seed), random_appearance(1, 0));
    seed = {};
    seed[8] = 1;  // s1 = 1
    EXPECT_EQ(random_appearance(seed), random_appearance(0, 1));
    const std::array<std::uint8_t, 16> mixed{0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01,
                                             0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe};
    EXPECT_EQ(random_appearance(mixed), random_appearance(0x0123456789abcdefull, 0xfedcba9876543210ull));
}

TEST(RandomAppearance, ModelAndSkinStayInTheirRanges) {
    // The first word is the loop counter times a constant and the second is the counter itself, so
    // both words vary across the sweep. The model must stay at most 1 and the skin at most 9.
    for (std::uint64_t s = 0; s < 2000; ++s) {
        const Appearance a = random_appearance(s * 0x9e3779b97f4a7c15ull, s);
        EXPECT_LE(a.model, 1) << s;
        EXPECT_LE(a.skin, 9) << s;
    }
}

}  // namespace
}  // namespace ilvo
