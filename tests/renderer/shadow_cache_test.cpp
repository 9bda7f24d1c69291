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

// Every cascade with these casters, the still ones 1000 triangles each.
CascadeCasters casters(const List& still, const List& moving) {
    CascadeCasters c;
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        c.still[i] = still;
        c.moving[i] = moving;
        c.still_triangles[i] = 1000 * still.size();
    }
    return c;
}

constexpr std::uint64_t ALWAYS_KEEP = 0;
constexpr std::uint64_t KEEP_FROM_5000 = 5000;

TEST(ShadowCache, SplitsEachCascadeAtTheFirstExtraDrawKeepingItsOrder) {
    std::vector<SceneDraw> scene(5);
    for (std::size_t i = 0; i < scene.size(); ++i) scene[i].index_count = 3 * static_cast<std::uint32_t>(i + 1);
    const std::vector<SceneDraw> extra(3);
    const DrawSource source{scene, extra, {}};
    const CascadeLists lists{List{4, 1, 7, 5}, List{}, List{6}, List{2}};
    CascadeCasters split;
    split.still[1] = {9};
    split.still_triangles[1] = 9;
    split_casters(source, lists, split);
    EXPECT_EQ(split.still[0], (List{4, 1}));
    EXPECT_EQ(split.moving[0], (List{7, 5}));
    EXPECT_EQ(split.still_triangles[0], 7u) << "5 + 2 triangles";
    EXPECT_EQ(split.still[1], List{}) << "emptied first";
    EXPECT_EQ(split.still_triangles[1], 0u);
    EXPECT_EQ(split.moving[2], List{6});
    EXPECT_EQ(split.still[3], List{2});
    EXPECT_EQ(split.still_triangles[3], 3u);
}

// The lights and casters of one frame.
struct Frame {
    std::array<Mat4, CASCADE_COUNT> lights;
    CascadeCasters casters;
};

TEST(ShadowCache, RedrawsOnlyWhatTheAtlasesNoLongerHold) {
    const Frame still{lights_at(1.0f), casters({1, 2}, {})};
    const Frame with_figure{lights_at(1.0f), casters({1, 2}, {9})};
    const Frame walked{lights_at(1.5f), casters({1, 2}, {})};
    const Frame walked_with_figure{lights_at(1.5f), casters({1, 2}, {9})};
    const Frame other_casters{lights_at(1.0f), casters({1, 3}, {})};

    // Expected work: redraw kept, copy, redraw sampled, draw moving.
    const struct {
        const char* name;
        std::vector<Frame> before;
        Frame now;
        std::uint64_t keep_from;
        CascadeWork expected;
    } cases[] = {
        {"the first frame draws straight into the sampled atlas", {}, still, ALWAYS_KEEP, {false, false, true, false}},
        {"a still camera does nothing", {still}, still, ALWAYS_KEEP, {false, false, false, false}},
        {"a moved light matrix redraws", {still}, walked, ALWAYS_KEEP, {false, false, true, false}},
        {"other still casters redraw", {still}, other_casters, ALWAYS_KEEP, {false, false, true, false}},
        {"a figure arriving fills the kept atlas", {still}, with_figure, ALWAYS_KEEP, {true, true, false, true}},
        {"a figure staying is drawn over a copy", {with_figure}, with_figure, ALWAYS_KEEP, {false, true, false, true}},
        {"a figure gone leaves a copy", {with_figure}, still, ALWAYS_KEEP, {false, true, false, false}},
        {"after that copy nothing", {with_figure, still}, still, ALWAYS_KEEP, {false, false, false, false}},
        {"walking with a figure redraws the kept atlas", {with_figure}, walked_with_figure, ALWAYS_KEEP,
         {true, true, false, true}},
        {"a figure among few still triangles is drawn afresh with them", {with_figure}, with_figure, KEEP_FROM_5000,
         {false, false, true, true}},
        {"a figure gone from few still triangles leaves them redrawn", {with_figure}, still, KEEP_FROM_5000,
         {false, false, true, false}},
    };
    for (const auto& c : cases) {
        ShadowCache cache;
        for (const Frame& frame : c.before) {
            const ShadowPlan plan = plan_shadows(cache, frame.lights, frame.casters, c.keep_from);
            commit_shadows(cache, plan, frame.lights, frame.casters);
        }
        const ShadowPlan plan = plan_shadows(cache, c.now.lights, c.now.casters, c.keep_from);
        for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
            const CascadeWork& work = plan.cascades[i];
            EXPECT_EQ(work.redraw_kept, c.expected.redraw_kept) << c.name << ", cascade " << i;
            EXPECT_EQ(work.copy, c.expected.copy) << c.name << ", cascade " << i;
            EXPECT_EQ(work.redraw_sampled, c.expected.redraw_sampled) << c.name << ", cascade " << i;
            EXPECT_EQ(work.draw_moving, c.expected.draw_moving) << c.name << ", cascade " << i;
        }
    }
}

TEST(ShadowCache, ComparesLightMatricesBitForBit) {
    // -0 and +0 compare equal as floats but are other matrices.
    Frame zero{lights_at(1.0f), casters({1, 2}, {})};
    zero.lights[2][12] = 0.0f;
    Frame negative_zero = zero;
    negative_zero.lights[2][12] = -0.0f;
    ShadowCache cache;
    commit_shadows(cache, plan_shadows(cache, zero.lights, zero.casters, ALWAYS_KEEP), zero.lights, zero.casters);
    const ShadowPlan plan = plan_shadows(cache, negative_zero.lights, negative_zero.casters, ALWAYS_KEEP);
    EXPECT_FALSE(plan.cascades[1].redraw_sampled);
    EXPECT_TRUE(plan.cascades[2].redraw_sampled);
}

TEST(ShadowCache, ForgettingRedrawsEveryCascade) {
    const Frame still{lights_at(1.0f), casters({1, 2}, {})};
    ShadowCache cache;
    commit_shadows(cache, plan_shadows(cache, still.lights, still.casters, ALWAYS_KEEP), still.lights, still.casters);
    forget_shadows(cache);
    const ShadowPlan plan = plan_shadows(cache, still.lights, still.casters, ALWAYS_KEEP);
    EXPECT_TRUE(plan.any_redraw());
    EXPECT_FALSE(plan.any_copy());
    EXPECT_TRUE(plan.any_sampled_drawing());
}

}  // namespace
}  // namespace ilvo
