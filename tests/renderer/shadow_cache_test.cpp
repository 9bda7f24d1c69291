/*
 * Tests how the shadow cache plans each cascade: a redraw into the kept atlas, a shifted copy into
 * the sampled atlas, drawing afresh, or topping up with moving casters, added casters and margin
 * bands. Each case first replays earlier frames through draw, which plans with plan_shadows and
 * then records that plan with commit_shadows, so a plan is made only against state that committed
 * frames left. The helpers build frames whose cascades all sit at one column and depth, with a
 * light matrix that changes with them, and caster lists that are the same for every cascade. Other
 * tests cover splitting caster lists, holding the kept depth, the layout of the margin bands,
 * bit-exact matrix comparison, forgetting, and places at the ends of the 32-bit range.
 */
#include "renderer/shadow_cache.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace ilvo {
namespace {

using List = std::vector<std::uint32_t>;

Mat4 light_at(float x) {
    Mat4 m{};
    // Only the first element and element 12 are set, so the matrices made here differ only through
    // x.
    m[0] = 1.0f;
    m[12] = x;
    return m;
}

// Every cascade with these casters, the still ones 1000 triangles each.
CascadeCasters casters(const List& still, const List& moving) {
    CascadeCasters c;
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        c.still[i] = still;
        c.moving[i] = moving;
        // Counts 1000 triangles per still caster, so two casters give 2000, which lies between
        // ALWAYS_KEEP's 0 and KEEP_FROM_5000.
        c.still_triangles[i] = 1000 * still.size();
    }
    return c;
}

// These are keep_from thresholds for plan_shadows. At 5000, the two-caster frames here, at 2000
// triangles, are drawn straight into the sampled atlas, as the KEEP_FROM_5000 cases expect.
constexpr std::uint64_t ALWAYS_KEEP = 0;
constexpr std::uint64_t KEEP_FROM_5000 = 5000;

TEST(ShadowCache, SplitsEachCascadeAtTheFirstExtraDrawKeepingItsOrder) {
    std::vector<SceneDraw> scene(5);
    // Draw i has 3 × (i + 1) indices, that is i + 1 triangles, so a triangle total shows which
    // scene draws a list took.
    for (std::size_t i = 0; i < scene.size(); ++i) scene[i].index_count = 3 * static_cast<std::uint32_t>(i + 1);
    const std::vector<SceneDraw> extra(3);
    const DrawSource source{scene, extra, {}};
    // Indices 0 to 4 are scene draws and 5 to 7 are the extra ones. Each list is cut at its first
    // index of 5 or more, and the rest stays in order as moving, so {4, 1, 7, 5} gives still {4,
    // 1} and moving {7, 5}.
    const CascadeLists lists{List{4, 1, 7, 5}, List{}, List{6}, List{2}};
    const CascadeLists kept_lists{List{4, 0, 1, 7, 5}, List{3}, List{6}, List{2}};
    CascadeCasters split;
    // Cascade 1 starts with stale contents, to show that split_casters clears what it fills rather
    // than appending to it.
    split.still[1] = {9};
    split.still_triangles[1] = 9;
    split.kept_still[1] = {9};
    split_casters(source, lists, kept_lists, split);
    // kept_lists are cut the same way into kept_still: {4, 0, 1, 7, 5} keeps {4, 0, 1}, and
    // cascade 2's lone extra draw 6 keeps nothing.
    EXPECT_EQ(split.kept_still[0], (List{4, 0, 1})) << "the kept volume's own draws";
    EXPECT_EQ(split.kept_still[1], List{3});
    EXPECT_EQ(split.kept_still[2], List{});
    EXPECT_EQ(split.still[0], (List{4, 1}));
    EXPECT_EQ(split.moving[0], (List{7, 5}));
    EXPECT_EQ(split.still_triangles[0], 7u) << "5 + 2 triangles";
    EXPECT_EQ(split.still[1], List{}) << "emptied first";
    EXPECT_EQ(split.still_triangles[1], 0u);
    EXPECT_EQ(split.moving[2], List{6});
    EXPECT_EQ(split.still[3], List{2});
    EXPECT_EQ(split.still_triangles[3], 3u);
}

// A cascade frame whose every cascade lies at `column`, `depth`, with a
// light matrix that differs with them.
CascadeFrame frame_at(std::int32_t column, float depth = 5.0f) {
    CascadeFrame frame;
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        frame.places[i] = {column, 0, depth};
        frame.lights[i] = light_at(static_cast<float>(column));
        // Element 14 carries the depth, so a frame at another depth also has another light matrix.
        frame.lights[i][14] = depth;
    }
    return frame;
}

// The cascades and casters of one frame.
struct Frame {
    CascadeFrame cascades;
    CascadeCasters casters;
};

// Each band a frame draws takes the casters 7 and 8.
void draw(ShadowCache& cache, const Frame& frame, std::uint64_t keep_from) {
    std::array<BandLists, CASCADE_COUNT> bands;
    // Every band of every cascade lists casters 7 and 8, whether or not the plan draws that band.
    for (BandLists& cascade : bands) cascade.fill({7, 8});
    // The plan is committed with the same cascades and casters it was made from, so the cache
    // records exactly this frame as drawn.
    commit_shadows(cache, plan_shadows(cache, frame.cascades, frame.casters, keep_from), frame.cascades, frame.casters,
                   bands);
}

// One step past a stride beyond the shift limit, whose frame redrew the kept depth.
Frame walked_far_on() { return {frame_at(1 + LARGEST_SHIFT + 2), casters({1, 2}, {})}; }

TEST(ShadowCache, RedrawsOnlyWhatTheAtlasesNoLongerHold) {
    const Frame still{frame_at(1), casters({1, 2}, {})};
    const Frame with_figure{frame_at(1), casters({1, 2}, {9})};
    const Frame walked{frame_at(4), casters({1, 2}, {})};
    const Frame walked_with_figure{frame_at(4), casters({1, 2}, {9})};
    const Frame walked_on{frame_at(6), casters({1, 2}, {})};
    const Frame walked_back{frame_at(-2), casters({1, 2}, {})};
    // Column 1 + LARGEST_SHIFT + 1 lies LARGEST_SHIFT + 1 columns from column 1, one past what a
    // shifted copy may serve.
    const Frame walked_far{frame_at(1 + LARGEST_SHIFT + 1), casters({1, 2}, {})};
    const Frame other_depth{frame_at(4, 6.0f), casters({1, 2}, {})};
    const Frame other_casters{frame_at(1), casters({1, 3}, {})};
    Frame lost = walked;
    lost.cascades.lost.fill(true);

    // Expected work: redraw kept, copy, redraw sampled, draw moving, draw
    // added, the copy's shift along x; and the bands drawn.
    constexpr std::array<bool, 4> right{false, false, false, true};
    // Band flags run above, below, left, right, as in margin_bands, so a step in +x takes the last
    // band and a step in -x the third.
    constexpr std::array<bool, 4> left{false, false, true, false};
    const struct {
        const char* name;
        std::vector<Frame> before;
        Frame now;
        std::uint64_t keep_from;
        CascadeWork expected;
        std::array<bool, 4> bands{};
    } cases[] = {
        {"the first frame fills the kept atlas", {}, still, ALWAYS_KEEP, {true, true, false, false}},
        {"a still camera does nothing", {still}, still, ALWAYS_KEEP, {false, false, false, false}},
        {"a step shifts the copy and draws the band it needs", {still}, walked, ALWAYS_KEEP,
         {false, true, false, false, true, 3}, right},
        {"a step further needs that band again", {still, walked}, walked_on, ALWAYS_KEEP,
         {false, true, false, false, true, 5}},
        {"a step back past the kept depth needs the other band", {still, walked}, walked_back, ALWAYS_KEEP,
         {false, true, false, false, true, -3}, left},
        {"a redrawn kept depth has no band", {still, walked, walked_far}, walked_far_on(), ALWAYS_KEEP,
         {false, true, false, false, true, 1}, right},
        {"steps add up from the kept depth", {still, walked}, walked_far, ALWAYS_KEEP, {true, true, false, false}},
        {"a step back shifts the other way", {still, walked}, still, ALWAYS_KEEP, {false, true, false, false}},
        {"a step past the shift limit redraws", {still}, walked_far, ALWAYS_KEEP, {true, true, false, false}},
        {"another depth range redraws", {still}, other_depth, ALWAYS_KEEP, {true, true, false, false}},
        {"a lost caster redraws", {still}, lost, ALWAYS_KEEP, {true, true, false, false}},
        {"other still casters are drawn over the copy",
         {still},
         other_casters,
         ALWAYS_KEEP,
         {false, true, false, false, true, 0}},
        {"a figure arriving is drawn over a copy", {still}, with_figure, ALWAYS_KEEP, {false, true, false, true}},
        {"a figure staying is drawn over a copy", {with_figure}, with_figure, ALWAYS_KEEP, {false, true, false, true}},
        {"a figure gone leaves a copy", {with_figure}, still, ALWAYS_KEEP, {false, true, false, false}},
        {"after that copy nothing", {with_figure, still}, still, ALWAYS_KEEP, {false, false, false, false}},
        {"walking with a figure shifts the copy",
         {with_figure},
         walked_with_figure,
         ALWAYS_KEEP,
         {false, true, false, true, true, 3},
         right},
        {"a figure among few still triangles is drawn afresh with them",
         {with_figure},
         with_figure,
         KEEP_FROM_5000,
         {false, false, true, true}},
        {"a figure gone from few still triangles leaves them redrawn",
         {still, with_figure},
         still,
         KEEP_FROM_5000,
         {false, true, false, false}},
    };
    // Each case starts from an empty cache, replays its earlier frames with draw, and then only
    // plans the current frame without committing it.
    for (const auto& c : cases) {
        ShadowCache cache;
        for (const Frame& frame : c.before) draw(cache, frame, c.keep_from);
        const ShadowPlan plan = plan_shadows(cache, c.now.cascades, c.now.casters, c.keep_from);
        for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
            const CascadeWork& work = plan.cascades[i];
            EXPECT_EQ(work.redraw_kept, c.expected.redraw_kept) << c.name << ", cascade " << i;
            EXPECT_EQ(work.copy, c.expected.copy) << c.name << ", cascade " << i;
            EXPECT_EQ(work.redraw_sampled, c.expected.redraw_sampled) << c.name << ", cascade " << i;
            EXPECT_EQ(work.draw_moving, c.expected.draw_moving) << c.name << ", cascade " << i;
            EXPECT_EQ(work.draw_added, c.expected.draw_added) << c.name << ", cascade " << i;
            // shift_x is measured from the kept place, not from the previous frame. After still at
            // 1 and walked at 4, walked_on at 6 shifts 5, and walked_far adds up past the limit
            // and redraws.
            EXPECT_EQ(work.shift_x, c.expected.shift_x) << c.name << ", cascade " << i;
            EXPECT_EQ(work.shift_y, 0) << c.name << ", cascade " << i;
            EXPECT_EQ(work.draw_bands, c.bands) << c.name << ", cascade " << i;
        }
        // Without a kept atlas, a cascade copied into the sampled one is drawn there afresh instead.
        const ShadowPlan afresh = without_kept_atlas(plan);
        EXPECT_FALSE(afresh.any_kept_drawing()) << c.name;
        EXPECT_FALSE(afresh.any_copy()) << c.name;
        for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
            const CascadeWork& work = afresh.cascades[i];
            EXPECT_EQ(work.redraw_sampled, c.expected.copy || c.expected.redraw_sampled) << c.name << ", cascade " << i;
            EXPECT_EQ(work.draw_moving, c.expected.draw_moving) << c.name << ", cascade " << i;
            // Drawing afresh also leaves no added casters and no bands to draw.
            EXPECT_FALSE(work.draw_added) << c.name << ", cascade " << i;
            EXPECT_EQ(work.draw_bands, (std::array<bool, 4>{})) << c.name << ", cascade " << i;
        }
    }
}

TEST(ShadowCache, HoldsTheKeptDepthRangeWhileAShiftedCopyMayServe) {
    ShadowCache cache;
    // The kept place is column 10, row 0, depth 100 in every cascade.
    draw(cache, {frame_at(10, 100.0f), casters({1}, {})}, ALWAYS_KEEP);
    const struct {
        const char* name;
        CascadePlace place;
        float depth;
    } cases[] = {
        {"nearby", {12, -3, 104.0f}, 100.0f},
        {"at the depth limit", {12, 0, 100.0f + DEPTH_HOLD}, 100.0f},
        {"past the depth limit", {12, 0, 100.5f + DEPTH_HOLD}, 100.5f + DEPTH_HOLD},
        {"at the shift limit", {10 - SHIFT_LIMITS[1], SHIFT_LIMITS[1], 99.0f}, 100.0f},
        {"past the shift limit", {10, SHIFT_LIMITS[1] + 1, 99.0f}, 99.0f},
    };
    for (const auto& c : cases) {
        CascadePlaces places;
        // Every cascade gets the same place; cascade 1 is the one checked, against its own
        // SHIFT_LIMITS entry.
        places.fill(c.place);
        hold_places(cache, places);
        // hold_places swaps in the kept depth of 100 while the new place is within DEPTH_HOLD of
        // it and within the shift limit on both axes; otherwise the place keeps its own depth.
        // Column and row come out unchanged in every case.
        EXPECT_EQ(places[1].depth, c.depth) << c.name;
        EXPECT_EQ(places[1].column, c.place.column) << c.name;
        EXPECT_EQ(places[1].row, c.place.row) << c.name;
    }
    CascadePlaces first;
    first.fill({0, 0, 7.0f});
    hold_places(ShadowCache{}, first);
    EXPECT_EQ(first[0].depth, 7.0f) << "nothing kept holds nothing";
}

TEST(ShadowCache, TheMarginLiesInFourBandsAroundTheCascadeAndAShiftTakesFromThoseItMovesTowards) {
    // A 100-texel cascade with a 10-texel margin lies in a 120-texel square. Above and below span
    // the full 120, corners included, while left and right cover only the middle 100 rows; the
    // right band starts at x = 100 + 10 = 110.
    const std::array<TexelRect, 4> bands = margin_bands(100, 10);
    const std::array<TexelRect, 4> expected{TexelRect{0, 0, 120, 10}, TexelRect{0, 110, 120, 10},
                                            TexelRect{0, 10, 10, 100}, TexelRect{110, 10, 10, 100}};
    for (std::size_t b = 0; b < bands.size(); ++b) {
        EXPECT_EQ(bands[b].x, expected[b].x) << b;
        EXPECT_EQ(bands[b].y, expected[b].y) << b;
        EXPECT_EQ(bands[b].width, expected[b].width) << b;
        EXPECT_EQ(bands[b].height, expected[b].height) << b;
    }
    const struct {
        const char* name;
        std::int32_t x, y;
        std::array<bool, 4> taken;  // above, below, left, right
    } cases[] = {
        {"no shift", 0, 0, {false, false, false, false}},
        {"right", 3, 0, {false, false, false, true}},
        {"down and left", -2, 5, {false, true, true, false}},
        {"up", 0, -4, {true, false, false, false}},
    };
    // A positive x takes the right band and a negative x the left; a positive y takes the band
    // below and a negative y the band above; a diagonal shift takes one band on each axis.
    for (const auto& c : cases) EXPECT_EQ(shifted_bands(c.x, c.y), c.taken) << c.name;
}

TEST(ShadowCache, ComparesLightMatricesBitForBit) {
    // -0 and +0 compare equal as floats but are other matrices.
    Frame zero{frame_at(1), casters({1, 2}, {})};
    // Only cascade 2 differs, and only in the sign of one zero.
    zero.cascades.lights[2][12] = 0.0f;
    Frame negative_zero = zero;
    negative_zero.cascades.lights[2][12] = -0.0f;
    ShadowCache cache;
    draw(cache, zero, ALWAYS_KEEP);
    const ShadowPlan plan = plan_shadows(cache, negative_zero.cascades, negative_zero.casters, ALWAYS_KEEP);
    // Cascade 1's matrices match bit for bit, so it plans nothing; cascade 2 counts as changed and
    // gets a copy.
    EXPECT_FALSE(plan.cascades[1].copy);
    EXPECT_TRUE(plan.cascades[2].copy);
}

TEST(ShadowCache, ForgettingRedrawsEveryCascade) {
    const Frame still{frame_at(1), casters({1, 2}, {})};
    ShadowCache cache;
    draw(cache, still, ALWAYS_KEEP);
    // forget_shadows drops what the cache held, so even an unchanged frame plans redraws,
    // including into the kept atlas.
    forget_shadows(cache);
    const ShadowPlan plan = plan_shadows(cache, still.cascades, still.casters, ALWAYS_KEEP);
    EXPECT_TRUE(plan.any_redraw());
    EXPECT_TRUE(plan.any_kept_drawing());
}

TEST(ShadowCache, IsForgottenWhenTheScenesDrawsAreAnotherSpan) {
    const std::vector<SceneDraw> scene(4);
    const std::vector<SceneDraw> copy = scene;
    const std::span<const SceneDraw> draws(scene);
    const Frame still{frame_at(1), casters({1, 2}, {})};
    const struct {
        const char* name;
        std::span<const SceneDraw> now;
        bool forgotten;
    } cases[] = {
        {"the same draws", draws, false},
        {"an equal copy of them", copy, true},
        {"one draw fewer", draws.first(3), true},
        {"the same count from the second", std::span<const SceneDraw>(scene.data() + 1, 4), true},
        {"none", {}, true},
    };
    for (const auto& c : cases) {
        ShadowCache cache;
        // The order matters: follow the scene, draw a frame so the cache holds atlases, then
        // follow the case's span.
        follow_scene(cache, draws);
        draw(cache, still, ALWAYS_KEEP);
        follow_scene(cache, c.now);
        EXPECT_EQ(cache.scene.data(), c.now.data()) << c.name;
        EXPECT_EQ(cache.scene.size(), c.now.size()) << c.name;
        for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
            // Only the very same pointer and size keep the atlases. An equal copy elsewhere in
            // memory, a shorter span or an offset span each drop every cascade's kept and sampled
            // entry.
            EXPECT_EQ(cache.kept[i].has_value(), !c.forgotten) << c.name << ", cascade " << i;
            EXPECT_EQ(cache.sampled[i].has_value(), !c.forgotten) << c.name << ", cascade " << i;
        }
        const ShadowPlan plan = plan_shadows(cache, still.cascades, still.casters, ALWAYS_KEEP);
        EXPECT_EQ(plan.any_redraw(), c.forgotten) << c.name;
    }
}

// A camera far out places its cascades at the ends of the 32-bit range:
// from there every other place lies past the shift limit, however far.
TEST(ShadowCache, APlaceAtAnEndOfTheRangeIsFarFromEveryOther) {
    constexpr std::int32_t LOW = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t HIGH = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char* name;
        std::int32_t kept, now;
        bool redrawn;
    } cases[] = {
        {"out to the top", -5, HIGH, true},
        {"out to the bottom", 5, LOW, true},
        {"from one end to the other", LOW, HIGH, true},
        {"back from the bottom", LOW, 0, true},
        {"staying at the top", HIGH, HIGH, false},
        {"one texel in from the bottom", LOW, LOW + 1, false},
    };
    for (const auto& c : cases) {
        // Each case runs once along columns and once along rows, with the other axis left at 0.
        for (const bool across : {false, true}) {
            const std::string name = std::string(c.name) + (across ? ", along the rows" : "");
            // Its own light matrix, since a float of the place cannot tell the ends' neighbours apart.
            const auto place_at = [&](std::int32_t texel, float light, float depth) {
                Frame frame{frame_at(0, depth), casters({1, 2}, {})};
                for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
                    (across ? frame.cascades.places[i].row : frame.cascades.places[i].column) = texel;
                    frame.cascades.lights[i] = light_at(light);
                }
                return frame;
            };
            ShadowCache cache;
            // The kept frame has light x 1 and depth 5; the new frame has light x 2 and depth 6,
            // so its plan is never empty, even at the same texel.
            draw(cache, place_at(c.kept, 1.0f, 5.0f), ALWAYS_KEEP);
            Frame now = place_at(c.now, 2.0f, 6.0f);
            hold_places(cache, now.cascades.places);
            // A held place takes the kept depth of 5; a place too far to shift keeps its own depth
            // of 6.
            EXPECT_EQ(now.cascades.places[1].depth, c.redrawn ? 6.0f : 5.0f) << name;
            const ShadowPlan plan = plan_shadows(cache, now.cascades, now.casters, ALWAYS_KEEP);
            const CascadeWork& work = plan.cascades[1];
            EXPECT_EQ(work.redraw_kept, c.redrawn) << name;
            // Exactly one of a kept redraw and added drawing is planned for cascade 1.
            EXPECT_EQ(work.draw_added, !c.redrawn) << name;
            // The ternary evaluates c.now - c.kept only in cases that are not redrawn, where it
            // fits in 32 bits (HIGH - HIGH = 0, LOW + 1 - LOW = 1); for a redrawn pair such as
            // HIGH and -5 it would overflow.
            EXPECT_EQ(across ? work.shift_y : work.shift_x, c.redrawn ? 0 : c.now - c.kept) << name;
        }
    }
}

}  // namespace
}  // namespace ilvo
