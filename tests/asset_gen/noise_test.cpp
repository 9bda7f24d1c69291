#include <gtest/gtest.h>

#include <functional>

#include "asset_gen/noise.h"
#include "asset_gen/patterns.h"

namespace ilvo::assets {
namespace {

struct NoiseCase {
    const char* name;
    std::function<float(float, float)> sample;
};

// Textures tile because every noise repeats over the unit square.
TEST(Noise, EveryKindRepeatsOverTheUnitSquare) {
    const NoiseCase cases[] = {
        {"gradient", [](float u, float v) { return gradient_noise(u, v, 7, 11); }},
        {"fbm", [](float u, float v) { return fbm(u, v, 3, 5, 0.5f, 12); }},
        {"ridged", [](float u, float v) { return ridged(u, v, 4, 4, 13); }},
        {"cellular f1", [](float u, float v) { return cellular(u, v, 9, 14).f1; }},
        {"cellular f2", [](float u, float v) { return cellular(u, v, 9, 14).f2; }},
        {"cracks", [](float u, float v) { return crack_lines(u, v, 5, 0.05f, 15); }},
        {"bricks", [](float u, float v) { return brick_at(u, v, 24, 8, 1.8f, 0.01f, 16).edge; }},
    };
    const float points[][2] = {{0.013f, 0.27f}, {0.5f, 0.5f}, {0.91f, 0.04f}, {0.377f, 0.733f}};
    for (const NoiseCase& c : cases) {
        for (const auto& p : points) {
            const float here = c.sample(p[0], p[1]);
            EXPECT_NEAR(c.sample(p[0] + 1.0f, p[1]), here, 1e-4f) << c.name;
            EXPECT_NEAR(c.sample(p[0], p[1] + 1.0f), here, 1e-4f) << c.name;
        }
    }
}

TEST(Noise, DifferentSeedsGiveDifferentValues) {
    EXPECT_NE(gradient_noise(0.3f, 0.6f, 5, 1), gradient_noise(0.3f, 0.6f, 5, 2));
    EXPECT_NE(cellular(0.3f, 0.6f, 5, 1).id, cellular(0.3f, 0.6f, 5, 2).id);
}

TEST(Noise, BrickJointsRecessBetweenBricks) {
    // Courses of 1.8 m / 24 = 75 mm, bricks of 1.8 m / 8 = 225 mm, 10 mm joints:
    // the middle of a brick lies half a course from its beds, less half a joint.
    const float mid_course = 0.5f / 24.0f;
    const BrickSample middle = brick_at(0.0625f, mid_course, 24, 8, 1.8f, 0.01f, 1);
    EXPECT_NEAR(middle.edge, 0.0375f - 0.005f, 1e-5f);
    const BrickSample joint = brick_at(0.125f, mid_course, 24, 8, 1.8f, 0.01f, 1);
    EXPECT_LT(joint.edge, 0.0f);
    EXPECT_NE(joint.id, middle.id);
    // The next course is shifted by half a brick: the same u is mid-brick there.
    const BrickSample shifted = brick_at(0.125f, mid_course + 1.0f / 24.0f, 24, 8, 1.8f, 0.01f, 1);
    EXPECT_NEAR(shifted.edge, 0.0375f - 0.005f, 1e-5f);
}

}  // namespace
}  // namespace ilvo::assets
