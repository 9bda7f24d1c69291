/*
 * Tests how cull_draws sorts draws into the main, depth and per-cascade shadow lists, and
 * shadow_may_reach, which keeps a caster outside the view only when its shadow can fall into it. A
 * DrawFixture supplies the materials, scene draws and extra draws. test_view supplies the camera
 * planes, the sun direction and cascade boxes, with only cascade 0 near the origin. List entries
 * number scene draws first and extra draws after them, and prefilled lists are emptied before
 * filling.
 */
#include "renderer/culling.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "renderer/frame_uniforms.h"

namespace ilvo {
namespace {

using test::draw_at;
using test::material;
using List = std::vector<std::uint32_t>;

// Indices into fixture.materials: the tests list the opaque material first and the blended one
// second, so 7 matches no material.
constexpr std::uint32_t OPAQUE = 0;
constexpr std::uint32_t BLENDED = 1;

// Camera at the origin looking down -Z with aspect ratio 1.
FrustumPlanes camera_planes() {
    return frustum_planes(mat4_mul(perspective_reverse_z(CAMERA_FOV, 1.0f, CAMERA_NEAR, CAMERA_FAR),
                                   look_at({}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f})));
}

// A camera at the origin looking along -Z with the sun behind it, and one
// cascade box 20 m wide around the origin, its kept volume 30 m wide; the
// others see nothing.
CullView test_view() {
    CullView view;
    view.view = camera_planes();
    view.away_from_sun = {0.0f, -0.3f, -0.95f};
    view.cascades[0] = frustum_planes(orthographic(-10.0f, 10.0f, -10.0f, 10.0f, -10.0f, 10.0f));
    const Mat4 elsewhere = mat4_mul(orthographic(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f),
                                    look_at({5000.0f, 0.0f, 0.0f}, {5000.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}));
    // The kept box widens only x and y, from ±10 to ±15; its depth range stays ±10.
    view.kept_cascades[0] = frustum_planes(orthographic(-15.0f, 15.0f, -15.0f, 15.0f, -10.0f, 10.0f));
    for (std::size_t i = 1; i < CASCADE_COUNT; ++i) {
        view.cascades[i] = frustum_planes(elsewhere);
        view.kept_cascades[i] = frustum_planes(elsewhere);
    }
    return view;
}

// Draw indices expected in the main list, the depth list and cascade 0.
struct Expected {
    List main;
    List depth;
    List cascade0;
};

TEST(Culling, PutsEachDrawInTheListsItBelongsTo) {
    SceneDraw no_shadow = draw_at(OPAQUE, {0.0f, 0.0f, -5.0f});
    no_shadow.no_shadow = 1;
    SceneDraw at_edge = draw_at(OPAQUE, {0.0f, 0.0f, -655.0f});
    at_edge.world_bounds = {{-1.0f, -1.0f, -660.0f}, {1.0f, 1.0f, -650.0f}};
    SceneDraw past_edge = at_edge;
    // Moving the nearest face from z = -650 to -650.01 puts it just past 650 m, so a box touching
    // the boundary still counts as in range.
    past_edge.world_bounds.max.z = -650.01f;
    SceneDraw unknown_material = draw_at(7, {0.0f, 0.0f, -5.0f});

    const struct {
        const char* name;
        SceneDraw draw;
        Expected expected;
    } cases[] = {
        {"an opaque draw in view and in the cascade", draw_at(OPAQUE, {0.0f, 0.0f, -5.0f}), {{0}, {0}, {0}}},
        {"a blended draw only in the main list", draw_at(BLENDED, {0.0f, 0.0f, -5.0f}), {{0}, {}, {}}},
        {"a no-shadow draw in no cascade", no_shadow, {{0}, {0}, {}}},
        {"a caster behind the camera still casts", draw_at(OPAQUE, {0.0f, 0.0f, 5.0f}), {{}, {}, {0}}},
        {"a draw exactly at the draw distance stays", at_edge, {{0}, {0}, {}}},
        {"a draw past the draw distance goes nowhere", past_edge, {{}, {}, {}}},
        {"a draw with an unknown material goes nowhere", unknown_material, {{}, {}, {}}},
    };
    // Each case gets a fresh fixture. Cascades beyond 0 must stay empty, since their boxes lie
    // around x = 5000.
    for (const auto& c : cases) {
        test::DrawFixture fixture;
        fixture.materials = {material(AlphaMode::opaque, false), material(AlphaMode::blend, false)};
        fixture.scene = {c.draw};
        DrawLists lists;
        cull_draws(fixture.source(), test_view(), lists);
        EXPECT_EQ(lists.main, c.expected.main) << c.name;
        EXPECT_EQ(lists.depth, c.expected.depth) << c.name;
        EXPECT_EQ(lists.cascades[0], c.expected.cascade0) << c.name;
        for (std::size_t i = 1; i < CASCADE_COUNT; ++i) EXPECT_EQ(lists.cascades[i], List{}) << c.name;
    }
}

TEST(Culling, ACasterBesideACascadeWithinItsKeptVolumeGoesOnlyToTheKeptList) {
    test::DrawFixture fixture;
    fixture.materials = {material(AlphaMode::opaque, false)};
    fixture.scene = {draw_at(OPAQUE, {0.0f, 0.0f, -5.0f}), draw_at(OPAQUE, {-13.0f, 0.0f, -5.0f}),
                     draw_at(OPAQUE, {-20.0f, 0.0f, -5.0f})};
    DrawLists lists;
    lists.kept_cascades[2] = {97};
    cull_draws(fixture.source(), test_view(), lists);
    EXPECT_EQ(lists.cascades[0], List{0});
    // x = -13 is past cascade 0's half-width of 10 but within the kept 15, while x = -20 is beyond
    // both. The kept list also holds draw 0, which lies inside the cascade itself.
    EXPECT_EQ(lists.kept_cascades[0], (List{0, 1})) << "beside the cascade, within its kept volume";
    EXPECT_EQ(lists.kept_cascades[2], List{}) << "emptied first";
}

TEST(Culling, NumbersExtraDrawsAfterTheSceneAndRefillsFromEmpty) {
    test::DrawFixture fixture;
    fixture.materials = {material(AlphaMode::opaque, false)};
    // Draw 1 at z = 5 is behind the camera, so it appears only in cascade 0; the extra draw is
    // numbered 2.
    fixture.scene = {draw_at(OPAQUE, {0.0f, 0.0f, -5.0f}), draw_at(OPAQUE, {0.0f, 0.0f, 5.0f})};
    fixture.extra = {draw_at(OPAQUE, {1.0f, 0.0f, -3.0f})};
    DrawLists lists;
    lists.main = {99, 98};
    lists.cascades[3] = {97};
    cull_draws(fixture.source(), test_view(), lists);
    EXPECT_EQ(lists.main, (List{0, 2}));
    EXPECT_EQ(lists.depth, (List{0, 2}));
    EXPECT_EQ(lists.cascades[0], (List{0, 1, 2}));
    EXPECT_EQ(lists.cascades[3], List{});
}

TEST(Culling, KeepsOnlyCastersWhoseShadowCanFallIntoTheView) {
    const Aabb behind{{-1.0f, 0.0f, 5.0f}, {1.0f, 2.0f, 7.0f}};
    // With the sun behind it, just_behind lies 0.3 m past the near plane. A reach of 0.5 covers
    // that gap, while 0.1 does not.
    const Aabb just_behind{{-1.0f, 0.0f, 0.25f}, {1.0f, 2.0f, 1.0f}};  // 0.3 m behind the near plane
    const Aabb far_left{{-60.0f, 0.0f, -11.0f}, {-50.0f, 2.0f, -9.0f}};
    const struct {
        const char* name;
        Aabb box;
        Vec3 away_from_sun;
        float reach;
        bool expected;
    } cases[] = {
        {"behind the camera, its shadow falling into the view", behind, {0.0f, -0.3f, -0.95f}, 0.0f, true},
        {"behind the camera, its shadow passing under the view", behind, {0.0f, -0.6f, -0.8f}, 0.0f, false},
        {"behind the camera, its shadow falling away", behind, {0.0f, -0.6f, 0.8f}, 0.0f, false},
        {"behind the camera, its shadow falling straight down", behind, {0.0f, -1.0f, 0.0f}, 0.0f, false},
        {"just behind the near plane, within the lookups' reach", just_behind, {0.0f, -0.6f, 0.8f}, 0.5f, true},
        {"just behind the near plane, past the lookups' reach", just_behind, {0.0f, -0.6f, 0.8f}, 0.1f, false},
        {"left of the view, its shadow falling to the right", far_left, {0.8f, -0.6f, 0.0f}, 0.0f, true},
        {"left of the view, its shadow falling further left", far_left, {-0.8f, -0.6f, 0.0f}, 0.0f, false},
        {"in view, whatever the sun", {{-1.0f, 0.0f, -6.0f}, {1.0f, 2.0f, -4.0f}}, {0.0f, -0.6f, 0.8f}, 0.0f, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shadow_may_reach(camera_planes(), c.box, c.away_from_sun, c.reach), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
