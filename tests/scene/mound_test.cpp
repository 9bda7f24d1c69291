/*
 * Checks mound_height, the height of a Mound at a point in the XZ plane. The tests cover the rim,
 * the exact expression at the centre, the fact that the kind does not enter, and fixed result bits
 * that must stay the same on every build.
 */
#include "scene/mound.h"

#include "scene/random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace ilvo {
namespace {

TEST(MoundHeight, ZeroOnAndBeyondTheRim) {
    // The fields are centre x and z, radius 2.5, height, seed and kind; points 2.5 from the centre
    // lie on the rim and give 0.
    const Mound m{10.0f, -4.0f, 2.5f, 1.2f, 77, MoundKind::rubble};
    EXPECT_EQ(mound_height(m, 12.5f, -4.0f), 0.0f);
    EXPECT_EQ(mound_height(m, 10.0f, -6.5f), 0.0f);
    EXPECT_EQ(mound_height(m, 30.0f, 30.0f), 0.0f);
}

TEST(MoundHeight, CentreIsHeightTimesLobesPlusRoughness) {
    struct Case {
        const char* name;
        Mound mound;
    };
    const Case cases[] = {
        {"wall-foot heap", Mound{453.5f, 660.25f, 2.1f, 0.8f, 243, MoundKind::rubble}},
        {"negative seed", Mound{-120.0f, 610.0f, 1.5f, 1.4f, -57, MoundKind::rubble}},
        {"clay mound", Mound{-700.0f, 12.0f, 3.0f, 0.5f, 20031, MoundKind::clay}},
    };
    for (const Case& c : cases) {
        const Mound& m = c.mound;
        const float s = static_cast<float>(m.seed);
        // At the centre the height is scaled by lobes driven by the seed and offset by noise taken
        // at 1.7 times the position, centred by subtracting 0.5 and scaled by 0.12. EXPECT_EQ
        // needs the same order of operations as mound_height.
        const float lobes = 1.0f + 0.18f * std::sin(s) + 0.1f * std::sin(1.7f * s);
        // A negative seed is converted to unsigned for the noise but used as it is for the lobes.
        const float rough = (value_noise(1.7f * m.x, 1.7f * m.z, static_cast<std::uint32_t>(m.seed)) - 0.5f) * 0.12f;
        EXPECT_EQ(mound_height(m, m.x, m.z), m.height * lobes + rough) << c.name;
    }
}

TEST(MoundHeight, KindPlaysNoPart) {
    const Mound rubble{5.0f, 5.0f, 2.0f, 0.9f, 1234, MoundKind::rubble};
    Mound clay = rubble;
    clay.kind = MoundKind::clay;
    const float points[][2] = {{5.0f, 5.0f}, {5.7f, 4.1f}, {6.9f, 5.3f}, {3.2f, 5.5f}};
    for (const auto& p : points) EXPECT_EQ(mound_height(rubble, p[0], p[1]), mound_height(clay, p[0], p[1]));
}

TEST(MoundHeight, GoldenSurfaceBits) {
    // Computed once; a changed order of operations or a fused multiply-add
    // shows here before it shows as a correction between client and server.
    const Mound m{-431.25f, 702.5f, 2.6f, 1.3f, 5531, MoundKind::rubble};
    struct Case {
        float x;
        float z;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {-431.25f, 702.5f, 0x3FC22279u},
        {-430.1f, 703.3f, 0x3F544CE2u},
        {-432.9f, 701.2f, 0x3EAB0EDCu},
        {-429.0f, 702.0f, 0x3E5FAE97u},
    };
    for (const Case& c : cases) {
        // bit_cast compares every bit, so even a difference in the last place fails.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(mound_height(m, c.x, c.z)), c.bits) << c.x << ", " << c.z;
    }
}

}  // namespace
}  // namespace ilvo
