/*
 * Tests how a draw's triangles are counted per pass, and how draw_batch takes a run of draws from
 * the front of a list under a pass's triangle budget. Each batch case gives the triangles the pass
 * has already used and expects how many leading draws the run takes and their triangle total.
 */
#include "renderer/draw_batches.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

using List = std::vector<std::uint32_t>;

// Builds a draw whose index count holds the given number of triangles at three indices each; every
// other field keeps its default.
SceneDraw with_triangles(std::uint32_t triangles) {
    SceneDraw d;
    d.index_count = 3 * triangles;
    return d;
}

TEST(DrawBatches, TheShadowRangeCountsInPlaceOfTheDrawRangeInTheShadowPassOnly) {
    // With shadow_range set, 120 shadow indices count as 40 triangles in the shadow pass, while
    // the depth pass still counts 300 indices as 100; clearing the flag sends the shadow pass back
    // to the draw range.
    SceneDraw d = with_triangles(100);
    d.shadow_range = 1;
    d.shadow_index_count = 3 * 40;
    EXPECT_EQ(pass_triangles(d, DrawPass::shadow), 40u);
    EXPECT_EQ(pass_triangles(d, DrawPass::depth), 100u);
    d.shadow_range = 0;
    EXPECT_EQ(pass_triangles(d, DrawPass::shadow), 100u);
}

TEST(DrawBatches, ARunTakesTheDrawsThatFitInWhatIsLeftOfThePass) {
    // Draws of 10, 20, 30 and 500 triangles.
    const std::vector<SceneDraw> scene{with_triangles(10), with_triangles(20), with_triangles(30), with_triangles(500)};
    const DrawSource source{scene, {}, {}};
    const struct {
        const char* name;
        List list;
        std::uint64_t used;
        std::size_t draws;
        std::uint64_t triangles;
    } cases[] = {
        {"an empty list", {}, 0, 0, 0},
        {"everything fits", {0, 1, 2}, 0, 3, 60},
        {"exactly the budget", {0, 1, 2}, 40, 3, 60},
        {"one over the budget", {0, 1, 2}, 41, 2, 30},
        {"a full pass takes nothing", {0, 1}, 100, 0, 0},
        {"an empty pass takes a draw past the budget", {3, 0}, 0, 1, 500},
        {"a pass in use does not", {3, 0}, 1, 0, 0},
        {"the run stops at the first draw that does not fit", {0, 3, 1}, 0, 1, 10},
    };
    for (const auto& c : cases) {
        // Every case runs in the depth pass with a budget of 100. With 41 used, 59 are left: 10
        // and 20 fit (71 in all), but 30 more would reach 101. With 40 used, all three make
        // exactly 100. A pass with nothing used takes even the 500-triangle draw, while one
        // triangle used stops it. In {0, 3, 1} the 500-triangle draw ends the run, so the
        // 20-triangle draw after it is not taken.
        const DrawBatch batch = draw_batch(source, c.list, DrawPass::depth, c.used, 100);
        EXPECT_EQ(batch.draws, c.draws) << c.name;
        EXPECT_EQ(batch.triangles, c.triangles) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
