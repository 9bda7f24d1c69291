// The world's xorshift state: known steps, draws from the top 24 bits, and a
// seed that can never leave the generator stuck at 0.

#include "game/world_random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ilvo {
namespace {

struct Step {
    const char* name;
    std::uint64_t before;
    std::uint64_t after;
    float draw;
};

TEST(WorldRandom, OneStepPerDraw) {
    const Step cases[] = {
        {"state 1 steps to the classic first value, whose top bits are 0", 1, 0x40822041, 0.0f},
        {"golden-ratio state", 0x9E3779B97F4A7C15, 0xDC1B77AE0BF34DAD, 14424951.0f / 16777216.0f},
        {"small state", 0xDEADBEEF, 0x37C59CA7BF06BE52, 3655068.0f / 16777216.0f},
    };
    for (const Step& step : cases) {
        std::uint64_t state = step.before;
        EXPECT_EQ(next_random(state), step.draw) << step.name;
        EXPECT_EQ(state, step.after) << step.name;
    }
}

TEST(WorldRandom, SuccessiveDrawsFollowTheStoredState) {
    std::uint64_t state = 0x9E3779B97F4A7C15;
    EXPECT_EQ(next_random(state), 0.8597940802574158f);
    EXPECT_EQ(next_random(state), 0.39430129528045654f);
    EXPECT_EQ(next_random(state), 0.48058784008026123f);
    EXPECT_EQ(state, 0x7B07CE91E5906136u);
}

TEST(WorldRandom, SeedIsOdd) {
    for (int i = 0; i < 64; ++i) EXPECT_EQ(seed_world_random() & 1u, 1u);
}

}  // namespace
}  // namespace ilvo
