/*
 * Tests the wall builder. It covers how a wall's length sets its 0.5 m columns and its bays, which
 * openings cut a column, how height intervals are subtracted, and where the four wall edges lie.
 * The build tests run build_walls on fixed buildings, then check the colliders through
 * build_collision_world and body_blocked and inspect the rubble heaps pushed into the mound list.
 * A last test checks that every wall of the shared test city has an opening a body fits through.
 */
#include "scene/walls.h"

#include "city_fixture.h"
#include "common/numeric.h"
#include "sim/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ilvo {
namespace {

using Intervals = std::vector<Interval>;

// Columns are 0.5 m wide and the count rounds up: 10.2 m gives 20.4, so 21 columns with a short
// last one, and 17.99 m gives 36. A 0.3 m or zero length still keeps one column and one bay.
TEST(WallLayout, ColumnsAndBays) {
    struct Case {
        const char* name;
        float length;
        int columns;
        int bays;
    };
    const Case cases[] = {
        {"shortest wall of a building", 10.2f, 21, 3},
        {"11.2 m", 11.2f, 23, 3},
        {"a multiple of 0.5", 12.0f, 24, 3},
        {"longest wall", 17.99f, 36, 5},
        {"a stump", 0.3f, 1, 1},
        {"nothing", 0.0f, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(column_count(c.length), c.columns) << c.name;
        EXPECT_EQ(bay_count(c.length), c.bays) << c.name;
    }
}

// The bounds are the multiples of the width, with the final one replaced by the length, so 23
// columns give 24 bounds ending at 11.2 rather than 11.5. A NaN length is ignored, and the bounds
// keep the plain multiples 0, 0.5 and 1.0.
TEST(ColumnBounds, HalfMetresUpToTheLength) {
    const std::vector<float> bounds = column_bounds(23, 0.5f, 11.2f);
    ASSERT_EQ(bounds.size(), 24u);
    EXPECT_EQ(bounds[0], 0.0f);
    EXPECT_EQ(bounds[1], 0.5f);
    EXPECT_EQ(bounds[22], 11.0f);
    EXPECT_EQ(bounds[23], 11.2f) << "the last column spans 11.0 to 11.2";
    const std::vector<float> nan_length = column_bounds(2, 0.5f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan_length, (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

// In the expected results each opening gives (start, end) along the wall and (bottom, top) up it.
// A position counts only when strictly inside start..end, so two overlapping openings can both cut
// the same column.
TEST(OpeningsAt, StrictContainment) {
    const Opening openings[] = {{1.0f, 2.0f, 0.9f, 2.5f}, {1.5f, 3.0f, 4.3f, 5.9f}, {5.0f, 6.0f, 0.0f, 2.3f}};
    EXPECT_EQ(openings_at(openings, 1.75f), (Intervals{{0.9f, 2.5f}, {4.3f, 5.9f}}));
    EXPECT_EQ(openings_at(openings, 1.0f), Intervals{}) << "a column centred on an edge is not cut";
    EXPECT_EQ(openings_at(openings, 3.0f), Intervals{});
    EXPECT_EQ(openings_at(openings, 5.5f), (Intervals{{0.0f, 2.3f}}));
}

// Pieces of 1 mm or less are dropped. Holes that only touch an interval leave it whole. Results
// come out in ascending order across several holes and intervals.
TEST(SubtractIntervals, Table) {
    struct Case {
        const char* name;
        Intervals intervals;
        Intervals holes;
        Intervals expected;
    };
    const Case cases[] = {
        {"no holes", {{0, 3}}, {}, {{0, 3}}},
        {"window in the middle", {{0, 3}}, {{0.9f, 2.5f}}, {{0, 0.9f}, {2.5f, 3}}},
        {"door from the ground", {{0, 3}}, {{0, 2.3f}}, {{2.3f, 3}}},
        {"top below the window", {{0, 0.8f}}, {{0.9f, 2.5f}}, {{0, 0.8f}}},
        {"touching holes leave it whole", {{1, 2}}, {{0, 1}, {2, 3}}, {{1, 2}}},
        {"covered entirely", {{1, 2}}, {{0, 3}}, {}},
        {"slivers of 1 mm or less dropped", {{0, 3}}, {{0.0005f, 2.9995f}}, {}},
        {"two holes in order", {{0, 10}}, {{1, 2}, {5, 6}}, {{0, 1}, {2, 5}, {6, 10}}},
        {"several intervals", {{0, 1}, {2, 4}}, {{0.5f, 3}}, {{0, 0.5f}, {3, 4}}},
        {"jamb: the neighbour covers the lower part", {{0, 3.1f}}, {{0, 2.6f}}, {{2.6f, 3.1f}}},
    };
    for (const Case& c : cases) EXPECT_EQ(subtract_intervals(c.intervals, c.holes), c.expected) << c.name;
}

// Walls 0 and 1 span the full x extent, 114 − 100 = 14 m. Walls 2 and 3 fit between them,
// shortened by the 0.4 m thickness at each end: 13 − 2 × 0.4 = 12.2 m.
TEST(WallEdge, WallsZeroAndOneRunTheFullWidth) {
    const Building b{100.0f, 200.0f, 114.0f, 213.0f, 2, 0.5f, 3};
    EXPECT_EQ(wall_edge(b, 0).length, 14.0f);
    EXPECT_EQ(wall_edge(b, 1).length, 14.0f);
    EXPECT_EQ(wall_edge(b, 2).length, 12.2f);
    EXPECT_EQ(wall_edge(b, 3).length, 12.2f);
    // Inner face of wall 0 and its far end; outward normal of wall 3.
    const Vec3 inner = wall_point(wall_edge(b, 0), 14.0f, 1.0f, -0.4f);
    EXPECT_EQ(inner.x, 114.0f);
    EXPECT_EQ(inner.y, 1.0f);
    EXPECT_EQ(inner.z, 200.4f);
    // Wall 3 starts 0.4 m in from the corner and faces +x, so one metre out lands at x = 115.
    const Vec3 outside = wall_point(wall_edge(b, 3), 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(outside.x, 115.0f);
    EXPECT_EQ(outside.z, 200.4f);
}

// A one-storey building low in decay: every column stands above the windows.
struct OneStorey {
    Building building{450.0f, 450.0f, 461.2f, 462.0f, 1, 0.45f, 7};
    Scene scene;
    std::vector<Mound> mounds;
    Lcg stream = Lcg::from_seed(3);
    // A copy taken before build_walls consumes the stream, so a test can replay the first draw,
    // which sets the door bay of wall 0.
    Lcg probe = stream;
    float max_top = 0.0f;

    OneStorey() {
        CityMaterials materials;
        BuildingBuilders builders;
        max_top = build_walls(scene, building, materials, stream, builders, mounds);
    }
};

TEST(BuildWalls, DoorsArePassableAndWindowsBlock) {
    OneStorey b;
    const CollisionWorld world = build_collision_world(b.scene);
    const WallEdge wall = wall_edge(b.building, 0);
    const int bays = bay_count(wall.length);
    const float bay_width = wall.length / static_cast<float>(bays);
    // Bay index = first draw × bay count, truncated; a draw of 0.6 with 3 bays puts the door in
    // bay 1.
    const int door_bay = saturating_cast<std::int32_t>(b.probe.next_f32() * static_cast<float>(bays));
    for (int p = 0; p < bays; ++p) {
        const Vec3 centre = wall_point(wall, (static_cast<float>(p) + 0.5f) * bay_width, 0.0f, -0.2f);
        // Probed 0.2 m inside the wall at each bay centre, only the door bay lets the body
        // through; every window bay must block.
        EXPECT_EQ(body_blocked(world, centre.x, centre.z, 0.35f, 1.8f), p != door_bay) << "bay " << p;
    }
}

TEST(BuildWalls, CollidersAreBodyHighAndAsThickAsTheWall) {
    OneStorey b;
    ASSERT_FALSE(b.scene.colliders.empty());
    for (const Aabb& box : b.scene.colliders) {
        EXPECT_EQ(box.min.y, 0.0f);
        EXPECT_EQ(box.max.y, 2.0f);
        // The thinner of the x and z extents is the wall thickness, whichever axis the wall runs
        // along.
        const float thickness = std::fmin(box.max.x - box.min.x, box.max.z - box.min.z);
        EXPECT_NEAR(thickness, 0.4f, 1e-4f);
    }
    EXPECT_LE(b.max_top, building_height(b.building));
    EXPECT_GT(b.max_top, 0.2f);
}

TEST(BuildWalls, HeapsOnlyAtEveryThirdColumnAwayFromTheEnd) {
    // High decay brings many walls low; walls shorter than 15.5 m keep the
    // heaps' seeds (wall seed x 31 + column) apart between walls.
    const Building building{-600.0f, -500.0f, -586.0f, -487.0f, 4, 0.95f, 12};
    Scene scene;
    std::vector<Mound> mounds;
    Lcg stream = building_stream(building);
    BuildingBuilders builders;
    build_walls(scene, building, CityMaterials{}, stream, builders, mounds);
    ASSERT_FALSE(mounds.empty());
    // Heap seeds are id × 17 × 31 + wall × 31 + column, so division and remainder by 31 recover
    // the wall k and the column i. For id 12 the first seed is 6324, and seed 6394 decodes to wall
    // 2, column 8.
    const std::int32_t first_seed = static_cast<std::int32_t>(building.id * 17u * 31u);
    for (const Mound& m : mounds) {
        const int k = (m.seed - first_seed) / 31;
        const int i = (m.seed - first_seed) % 31;
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 4);
        const WallEdge wall = wall_edge(building, k);
        EXPECT_EQ(i % 3, 2) << m.seed;
        EXPECT_LT(i + 2, column_count(wall.length)) << m.seed;
        EXPECT_EQ(m.kind, MoundKind::rubble);
        EXPECT_GE(m.radius, 1.4f);
        EXPECT_LT(m.radius, 2.8f);
        EXPECT_GE(m.height, 0.5f);
        EXPECT_LT(m.height, 1.4f);
        // 1.2 m outside the wall or 1.6 m inside it.
        const float m_along = (static_cast<float>(i) + 0.5f) * 0.5f;
        const float outside = std::fabs((m.x - wall.origin.x) * wall.normal.x + (m.z - wall.origin.z) * wall.normal.z);
        EXPECT_TRUE(std::fabs(outside - 1.2f) < 1e-3f || std::fabs(outside - 1.6f) < 1e-3f) << m.seed;
        const float along = (m.x - wall.origin.x) * wall.dir.x + (m.z - wall.origin.z) * wall.dir.z;
        EXPECT_NEAR(along, m_along, 1e-3f) << m.seed;
    }
}

TEST(BuildWalls, EveryWallOfTheCityCanBeEntered) {
    // Each wall has one door at ground level; a body fits through somewhere along it.
    const Scene& scene = test::city();
    const CollisionWorld world = build_collision_world(scene);
    for (const Footprint& f : scene.footprints) {
        const Building b{f.min_x, f.min_z, f.max_x, f.max_z, 1, 0.5f, 0};
        for (int k = 0; k < 4; ++k) {
            const WallEdge wall = wall_edge(b, k);
            bool passable = false;
            // The wall is scanned in 5 cm steps, keeping 0.5 m clear of each end and 0.2 m inside
            // it, and stops at the first spot where the body is free.
            for (float u = 0.5f; u < wall.length - 0.5f && !passable; u += 0.05f) {
                const Vec3 p = wall_point(wall, u, 0.0f, -0.2f);
                passable = !body_blocked(world, p.x, p.z, 0.35f, 1.8f);
            }
            EXPECT_TRUE(passable) << "footprint at " << f.min_x << ", " << f.min_z << " wall " << k;
        }
    }
}

}  // namespace
}  // namespace ilvo
