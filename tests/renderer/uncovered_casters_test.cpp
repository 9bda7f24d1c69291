#include "renderer/uncovered_casters.h"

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

TEST(UncoveredCasters, StripsGetTheCastersThatReachThemAndTheKeptDepthsLackAreAdded) {
    const Fixture f;
    const struct {
        const char* name;
        std::int32_t shift_x;
        List kept;
        List columns;  // the casters of the uncovered columns
        List added;
    } cases[] = {
        // Shifting right uncovers the last 3 columns: x from 0.94 to 1.
        {"a shift right", 3, {0, 1, 2}, {0}, {}},
        {"a shift left", -3, {0, 1, 2}, {2}, {}},
        {"a caster the kept depth lacks", 3, {0, 2}, {0}, {1}},
    };
    for (const auto& c : cases) {
        CascadeWork work;
        work.draw_uncovered = true;
        work.shift_x = c.shift_x;
        UncoveredDrawing drawing;
        std::vector<std::uint8_t> marks;
        find_uncovered(f.source(), straight_light(), 100, work, {0, 1, 2}, c.kept, drawing, marks);
        EXPECT_EQ(drawing.strip_casters[0], c.columns) << c.name;
        EXPECT_EQ(drawing.strip_casters[1], List{}) << c.name << ": no rows uncovered";
        EXPECT_EQ(drawing.strips[1].height, 0) << c.name;
        EXPECT_EQ(drawing.added, c.added) << c.name;
    }
}

TEST(UncoveredCasters, AStripTakesOnlyCastersThatMayCoverTheCentreOfOneOfItsTexels) {
    Fixture f;
    // Shifting right by 3 uncovers columns 97 to 99; the centre of column 97
    // lies at x = 0.95, an eighth of a texel is 0.0025.
    const auto reaching = [&](float max_x) {
        SceneDraw draw = draw_at(0, {0.0f, 0.0f, 0.0f});
        draw.world_bounds.max.x = max_x;
        return draw;
    };
    f.scene = {reaching(0.944f), reaching(0.9476f), reaching(0.9524f)};
    CascadeWork work;
    work.draw_uncovered = true;
    work.shift_x = 3;
    UncoveredDrawing drawing;
    std::vector<std::uint8_t> marks;
    find_uncovered(f.source(), straight_light(), 100, work, {0, 1, 2}, {0, 1, 2}, drawing, marks);
    EXPECT_EQ(drawing.strip_casters[0], (List{1, 2}))
        << "into column 97 short of its centre: nothing drawn; within an eighth of a texel of it or past it: drawn";
}

TEST(UncoveredCasters, AKeptCasterIsLostOnlyPastTheDrawDistanceAndInsideTheCascade) {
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
