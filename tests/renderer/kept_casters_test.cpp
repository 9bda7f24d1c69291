#include "renderer/kept_casters.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "renderer/culling.h"

namespace ilvo {
namespace {

using List = std::vector<std::uint32_t>;
using test::draw_at;

// Light looking straight down -z onto a 100-texel cascade two metres
// across: clip x = x, clip y = y, the texel column of x is (x + 1) * 50.
Mat4 straight_light() { return orthographic(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f); }

struct Fixture : test::DrawFixture {
    Fixture() {
        materials = {test::material(AlphaMode::opaque, false)};
        // Unit boxes reaching x = 0.5..1.5 (right edge), -0.5..0.5 (middle),
        // and -1.5..-0.5 (left edge), the last one tall in y.
        scene = {draw_at(0, {1.0f, 0.0f, 0.0f}), draw_at(0, {0.0f, 0.0f, 0.0f}), draw_at(0, {-1.0f, 0.0f, 0.0f})};
        scene[0].world_bounds.min.x = 0.99f;
        scene[2].world_bounds.max.x = -0.99f;
    }
};

// The kept depth drawn where the fixture's cascade lies, with a margin of
// 10 texels, and the frame's cascade `shift_x` texels from there.
constexpr std::int32_t MARGIN = 10;
CascadeWork shifted_by(std::int32_t shift_x) {
    CascadeWork work;
    work.draw_added = true;
    work.shift_x = shift_x;
    work.draw_bands = shifted_bands(shift_x, 0);
    return work;
}

TEST(KeptCasters, ABandTakesOnlyCastersThatMayCoverTheCentreOfOneOfItsTexels) {
    Fixture f;
    // The right band holds columns 110 to 119 of the cascade with its margin:
    // columns 100 to 109 of the cascade, from x = 1 on; the centre of the
    // first lies at x = 1.01, of the last at 1.19, an eighth of a texel is
    // 0.0025. Drawn from a
    // frame 3 texels to the right, the same texels lie 3 columns further
    // left in the frame's cascade, where its light matrix puts them.
    const auto spanning = [&](float min_x, float max_x) {
        SceneDraw draw = draw_at(0, {0.0f, 0.0f, 0.0f});
        draw.world_bounds.min.x = min_x;
        draw.world_bounds.max.x = max_x;
        return draw;
    };
    f.scene = {spanning(-0.5f, 1.007f), spanning(-0.5f, 1.0076f), spanning(-0.5f, 1.02f), spanning(1.193f, 2.5f),
               spanning(1.19f, 2.5f)};
    const Mat4 frame_light = mat4_mul(orthographic(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f),
                                      look_at({0.06f, 0.0f, 0.0f}, {0.06f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}));
    BandLists bands;
    find_band_casters(f.source(), frame_light, 100, MARGIN, shifted_by(3), {0, 1, 2, 3, 4}, bands);
    EXPECT_EQ(bands[3], (List{1, 2, 4})) << "short of the first centre or past the last: not drawn";
    EXPECT_EQ(bands[2], List{}) << "a band the shift does not need is not filled";
}

TEST(KeptCasters, TheCastersAddedOverACopyAreThoseThePiecesItTakesLack) {
    Fixture f;
    // A box in the right band only, beyond the cascade.
    f.scene.push_back(draw_at(0, {1.1f, 0.0f, 0.0f}));
    f.scene[3].world_bounds.min.x = 1.02f;
    StillDepth kept;
    kept.casters = {0, 1};
    kept.bands[3] = {0, 3};
    kept.drawn_bands[3] = true;
    const struct {
        const char* name;
        std::int32_t shift_x;
        List still;
        List added;
    } cases[] = {
        {"casters the cascade and the band hold", 3, {0, 1, 3}, {}},
        {"a caster the cascade lacks", 3, {0, 1, 2}, {2}},
        {"a caster of the band the cascade took is not added for it", 0, {1, 3}, {}},
    };
    std::vector<std::uint8_t> marks;
    for (const auto& c : cases) {
        List added;
        find_added(f.source(), straight_light(), 100, MARGIN, shifted_by(c.shift_x), c.still, kept, added, marks);
        EXPECT_EQ(added, c.added) << c.name;
    }
    kept.bands[3] = {0};
    List added;
    find_added(f.source(), straight_light(), 100, MARGIN, shifted_by(3), {0, 1, 3}, kept, added, marks);
    EXPECT_EQ(added, List{3}) << "a caster in the band the copy takes, left out of its drawing";
}

TEST(KeptCasters, AKeptCasterIsLostOnlyPastTheDrawDistanceAndInsideTheCascade) {
    Fixture f;
    f.scene.push_back(draw_at(0, {DRAW_DISTANCE + 5.0f, 0.0f, 0.0f}));
    const FrustumPlanes wide = frustum_planes(orthographic(-1000.0f, 1000.0f, -1000.0f, 1000.0f, -10.0f, 10.0f));
    const FrustumPlanes narrow = frustum_planes(straight_light());
    const Vec3 origin{0.0f, 0.0f, 0.0f};
    EXPECT_FALSE(kept_casters_lost(f.source(), {0, 1, 2}, origin, wide)) << "all near";
    EXPECT_TRUE(kept_casters_lost(f.source(), {1, 3}, origin, wide)) << "far and in the cascade";
    EXPECT_FALSE(kept_casters_lost(f.source(), {1, 3}, origin, narrow)) << "far and outside it";
}

}  // namespace
}  // namespace ilvo
