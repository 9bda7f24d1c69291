#include "renderer/shadow_cache.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

using List = std::vector<std::uint32_t>;

Mat4 light_at(float x) {
    Mat4 m{};
    m[0] = 1.0f;
    m[12] = x;
    return m;
}

std::array<Mat4, CASCADE_COUNT> lights_at(float x) { return {light_at(x), light_at(x), light_at(x), light_at(x)}; }

CascadeCasters casters(const List& still, const List& moving) {
    CascadeCasters c;
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        c.still[i] = still;
        c.moving[i] = moving;
    }
    return c;
}

TEST(ShadowCache, SplitsEachCascadeAtTheFirstExtraDrawKeepingItsOrder) {
    const CascadeLists lists{List{4, 1, 7, 5}, List{}, List{6}, List{2}};
    CascadeCasters split;
    split.still[1] = {9};
    split_casters(lists, 5, split);
    EXPECT_EQ(split.still[0], (List{4, 1}));
    EXPECT_EQ(split.moving[0], (List{7, 5}));
    EXPECT_EQ(split.still[1], List{}) << "emptied first";
    EXPECT_EQ(split.moving[2], List{6});
    EXPECT_EQ(split.still[3], List{2});
}

// The lights and casters of one frame.
struct Frame {
    std::array<Mat4, CASCADE_COUNT> lights;
    CascadeCasters casters;
};

TEST(ShadowCache, RedrawsOnlyWhatTheKeptDepthNoLongerHolds) {
    const Frame still{lights_at(1.0f), casters({1, 2}, {})};
    const Frame with_figure{lights_at(1.0f), casters({1, 2}, {9})};
    const Frame walked{lights_at(1.5f), casters({1, 2}, {})};
    const Frame other_casters{lights_at(1.0f), casters({1, 3}, {})};
    Frame zero = still;
    zero.lights[2][12] = 0.0f;
    Frame negative_zero = still;
    negative_zero.lights[2][12] = -0.0f;

    const struct {
        const char* name;
        std::vector<Frame> before;
        Frame now;
        CascadeWork expected;
    } cases[] = {
        {"the first frame draws and copies everything", {}, still, {true, true, false}},
        {"a still camera does nothing", {still}, still, {false, false, false}},
        {"a figure is drawn straight over the kept depth", {still}, with_figure, {false, false, true}},
        {"after the figure has gone the copy is made once more", {still, with_figure}, still, {false, true, false}},
        {"the figure standing still is copied over each frame", {with_figure}, with_figure, {false, true, true}},
        {"a moved light matrix redraws", {still}, walked, {true, true, false}},
        {"other still casters redraw", {still}, other_casters, {true, true, false}},
    };
    for (const auto& c : cases) {
        ShadowCache cache;
        for (const Frame& frame : c.before) {
            commit_shadows(cache, plan_shadows(cache, frame.lights, frame.casters), frame.lights, frame.casters);
        }
        const ShadowPlan plan = plan_shadows(cache, c.now.lights, c.now.casters);
        for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
            EXPECT_EQ(plan.cascades[i].redraw_still, c.expected.redraw_still) << c.name << ", cascade " << i;
            EXPECT_EQ(plan.cascades[i].copy, c.expected.copy) << c.name << ", cascade " << i;
            EXPECT_EQ(plan.cascades[i].draw_moving, c.expected.draw_moving) << c.name << ", cascade " << i;
        }
    }

    // Bit for bit: -0 and +0 compare equal as floats but are other matrices.
    ShadowCache cache;
    commit_shadows(cache, plan_shadows(cache, zero.lights, zero.casters), zero.lights, zero.casters);
    const ShadowPlan plan = plan_shadows(cache, negative_zero.lights, negative_zero.casters);
    EXPECT_FALSE(plan.cascades[1].redraw_still);
    EXPECT_TRUE(plan.cascades[2].redraw_still);
}

TEST(ShadowCache, ForgettingRedrawsEveryCascade) {
    const Frame still{lights_at(1.0f), casters({1, 2}, {})};
    ShadowCache cache;
    commit_shadows(cache, plan_shadows(cache, still.lights, still.casters), still.lights, still.casters);
    forget_shadows(cache);
    const ShadowPlan plan = plan_shadows(cache, still.lights, still.casters);
    EXPECT_TRUE(plan.any_redraw());
    EXPECT_TRUE(plan.any_copy());
    EXPECT_FALSE(plan.any_moving());
}

}  // namespace
}  // namespace ilvo
