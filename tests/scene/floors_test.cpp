/*
 * Tests a building's floor grid, which upper floor cells survive on each storey, and what
 * build_floors adds and how many random draws it uses. TWO_STOREYS is the building most tests
 * share. Floors wraps one build_floors call on a fresh stream and counts its draws by replaying a
 * copy of the starting stream until the states match.
 */
#include "scene/floors.h"

#include "city_fixture.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

// A 14 by 12 footprint with 2 storeys and id 21; the interior heap seed checked later, 21 × 101,
// depends on that id.
const Building TWO_STOREYS{500.0f, 500.0f, 514.0f, 512.0f, 2, 0.5f, 21};

TEST(FloorGrid, CellsOfAboutOneMetreInsideTheWalls) {
    const FloorGrid g = floor_grid(TWO_STOREYS);
    // The grid is inset 0.4 from each wall: 514 - 0.4 = 513.6. Its 13.2 width splits into 13 cells
    // of about 1.015, and its 11.2 depth into 11.
    EXPECT_EQ(g.xa, 500.4f);
    EXPECT_EQ(g.xb, 513.6f);
    EXPECT_EQ(g.nx, 13);
    EXPECT_EQ(g.nz, 11);
    EXPECT_NEAR(g.dx, 13.2f / 13.0f, 1e-5f);
    // Buildings are at least 11 m wide, so every grid has at least 10 cells a side.
    for (const Footprint& f : test::city().footprints) {
        const FloorGrid city_grid = floor_grid(Building{f.min_x, f.min_z, f.max_x, f.max_z, 2, 0.5f, 1});
        EXPECT_GE(city_grid.nx, 10);
        EXPECT_GE(city_grid.nz, 10);
    }
}

TEST(FloorCellPresent, NothingOutsideTheGrid) {
    const FloorGrid g = floor_grid(TWO_STOREYS);
    // Negative indices and indices one past the end on either axis, all checked on storey 1.
    const int outside[][2] = {{-1, 0}, {0, -1}, {g.nx, 0}, {0, g.nz}, {-1, -1}};
    for (const auto& c : outside)
        EXPECT_FALSE(floor_cell_present(TWO_STOREYS, g, 1, c[0], c[1])) << c[0] << ", " << c[1];
}

TEST(FloorCellPresent, HigherStoreysKeepFewerCells) {
    // Over many buildings: storey 1 needs noise above 0.50, storey 2 above 0.58, storey 3 above 0.66.
    Building b{500.0f, 500.0f, 517.0f, 515.0f, 4, 0.5f, 0};
    const FloorGrid g = floor_grid(b);
    int previous = 0;
    // Goes from the top storey down, so each lower storey must keep strictly more cells than the
    // one above; summing over 150 ids evens out the noise.
    for (int st = 3; st >= 1; --st) {
        int present = 0;
        for (std::uint32_t id = 1; id <= 150; ++id) {
            b.id = id;
            for (int cx = 0; cx < g.nx; ++cx) {
                for (int cz = 0; cz < g.nz; ++cz) present += floor_cell_present(b, g, st, cx, cz) ? 1 : 0;
            }
        }
        EXPECT_GT(present, previous) << "storey " << st;
        previous = present;
    }
}

// Runs build_floors on a fresh stream; returns the builders and how many draws it took.
struct Floors {
    BuildingBuilders builders;
    std::vector<Mound> mounds;
    int draws = 0;

    // The count is right only if each draw of build_floors moves the stream as one next_f32 does;
    // the cap of 100 ends the loop if the states never meet.
    Floors(const Building& building, float max_top, std::uint64_t seed) {
        Lcg stream = Lcg::from_seed(seed);
        const Lcg start = stream;
        build_floors(building, max_top, stream, builders, mounds);
        Lcg count = start;
        while (count.state != stream.state && draws < 100) {
            count.next_f32();
            ++draws;
        }
    }
};

TEST(BuildFloors, UpperFloorOnlyWhenTheWallsReachHighEnough) {
    const Floors low(TWO_STOREYS, 3.89f, 1);
    EXPECT_TRUE(low.builders.floor.vertices.empty()) << "3.4 > 3.89 - 0.5";
    // At 3.9 the limit is 3.9 - 0.5 = 3.4, which the 3.4 floor top no longer exceeds.
    const Floors high(TWO_STOREYS, 3.9f, 1);
    EXPECT_FALSE(high.builders.floor.vertices.empty());
    EXPECT_EQ(high.builders.ground.vertices.size(), 4u) << "one ground slab";
    ASSERT_EQ(high.mounds.size(), 1u);
}

TEST(BuildFloors, StreamDrawsForSlabAndHeap) {
    // Seeds whose first draw keeps the slab (below 0.8) and drops it.
    std::uint64_t keeps = 0;
    std::uint64_t drops = 0;
    // Tries seeds upward until both kinds are found; a find at seed 0 leaves the value 0, so the
    // search goes on.
    for (std::uint64_t seed = 0; keeps == 0 || drops == 0; ++seed) {
        Lcg probe = Lcg::from_seed(seed);
        (probe.next_f32() < 0.8f ? keeps : drops) = seed;
    }
    struct Case {
        const char* name;
        std::int32_t storeys;
        std::uint64_t seed;
        int draws;
        bool slab;
    };
    // One storey takes four draws, all for the heap. A kept slab takes eight more and adds 24
    // vertices under the floor; a dropped slab takes only its deciding draw.
    const Case cases[] = {
        {"one storey: only the heap", 1, keeps, 4, false},
        {"slab kept: eight draws, then the heap", 2, keeps, 12, true},
        {"slab dropped: one draw, then the heap", 2, drops, 5, false},
    };
    for (const Case& c : cases) {
        Building b = TWO_STOREYS;
        b.storeys = c.storeys;
        const Floors floors(b, 0.0f, c.seed);
        EXPECT_EQ(floors.draws, c.draws) << c.name;
        EXPECT_EQ(floors.builders.under.vertices.size(), c.slab ? 24u : 0u) << c.name;
    }
}

TEST(BuildFloors, InteriorHeapStaysInside) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        const Floors floors(TWO_STOREYS, 0.0f, seed);
        const Mound& m = floors.mounds.back();
        // The heap centre stays at least 2.4 inside each wall: 514 - 2.4 = 511.6, 512 - 2.4 =
        // 509.6.
        EXPECT_GE(m.x, 502.4f);
        EXPECT_LE(m.x, 511.6f);
        EXPECT_GE(m.z, 502.4f);
        EXPECT_LE(m.z, 509.6f);
        EXPECT_GE(m.radius, 1.5f);
        EXPECT_LT(m.radius, 3.0f);
        // The same id × 101 rule the city test uses to tell the interior heaps apart.
        EXPECT_EQ(m.seed, 21 * 101);
        EXPECT_EQ(m.kind, MoundKind::rubble);
    }
}

}  // namespace
}  // namespace ilvo
