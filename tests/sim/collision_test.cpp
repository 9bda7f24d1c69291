/*
 * Tests the collision grid and the queries built on it. cells_in_rect maps a rectangle to grid
 * cell indices. The world built by world_of keeps static boxes and mounds with per-cell index
 * lists, shared between copies. Pieces added or removed later keep their own cell list plus a
 * cell-to-piece map that must stay in step with it. body_blocked, ground_height and
 * static_ground_height read those lists, and find_spawn_point uses them to pick a free spot. As
 * the cases show, the grid is 200 by 200 cells of 8 m, from -800 to 800 on both axes, with the
 * origin in cell (100, 100).
 */
#include "sim/collision.h"

#include "scene/mound.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace ilvo {
namespace {

using test::box;
using test::flat;
using test::world_of;
using Cells = std::vector<std::uint64_t>;

// The row comes from z and the column from x. For example, cell(100, 101) is 100 * 200 + 101 =
// 20101.
std::uint64_t cell(std::uint64_t row, std::uint64_t column) { return row * 200 + column; }

TEST(CellsInRect, Table) {
    struct Case {
        const char* name;
        float min_x, min_z, max_x, max_z;
        Cells expected;
    };
    // Worked example: x from -1 to 1 covers columns 99 (-8 to 0) and 100 (0 to 8). Results come
    // rows first, then columns, both ascending. Coordinates past ±800 clamp to the edge cells, but
    // an inverted rectangle gives nothing even when both ends clamp to the same cell.
    const Case cases[] = {
        {"a point at the origin", 0.0f, 0.0f, 0.0f, 0.0f, {cell(100, 100)}},
        {"rows ascending, columns ascending",
         -1.0f,
         -1.0f,
         1.0f,
         1.0f,
         {cell(99, 99), cell(99, 100), cell(100, 99), cell(100, 100)}},
        {"a cell edge belongs to the cell above it", 8.0f, 0.0f, 8.0f, 0.0f, {cell(100, 101)}},
        {"wholly beyond +800 gives the last column and row", 900.0f, 850.0f, 950.0f, 990.0f, {cell(199, 199)}},
        {"beyond -800 gives the first", -1000.0f, -900.0f, -850.0f, -801.0f, {cell(0, 0)}},
        {"straddling the +X edge", 790.0f, 0.0f, 1200.0f, 0.0f, {cell(100, 198), cell(100, 199)}},
        {"inverted on X", 1.0f, 0.0f, -1.0f, 0.0f, {}},
        {"inverted on Z", 0.0f, 1.0f, 0.0f, -1.0f, {}},
        {"inverted on X beyond the edge", 950.0f, 0.0f, 900.0f, 0.0f, {}},
        {"inverted on Z beyond the edge", 0.0f, -900.0f, 0.0f, -950.0f, {}},
        {"inverted within one cell", 3.0f, 3.0f, 2.0f, 2.0f, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cells_in_rect(200, 200, c.min_x, c.min_z, c.max_x, c.max_z), c.expected) << c.name;
    }
}

TEST(BuildCollisionWorld, ListsBoxesAndMoundsPerCellInOrder) {
    // The arguments are min x, y, z then max x, y, z. The first box spans cells 99 and 100 on both
    // axes, the second sits inside cell (100, 100), and the third, at x and z from 20 to 21, lands
    // in column and row 102 (20 / 8 = 2.5).
    const CollisionWorld world =
        world_of({box(-1, 0, -1, 1, 2, 1), box(0.5f, 0, 0.5f, 0.6f, 1, 0.6f), box(20, 0, 20, 21, 1, 21)},
                 {Mound{4.0f, 4.0f, 5.0f, 1.0f, 9, MoundKind::rubble}});
    const StaticColliders& statics = world.statics();
    ASSERT_EQ(statics.boxes.size(), 3u);
    ASSERT_EQ(statics.mounds.size(), 1u);
    // Copies the index span of one cell into a vector so it compares with EXPECT_EQ; indices keep
    // the order the boxes were given.
    const auto at = [](const CellLists& lists, std::uint64_t c) {
        const auto span = lists.at(c);
        return std::vector<std::uint32_t>(span.begin(), span.end());
    };
    EXPECT_EQ(at(statics.box_cells, cell(100, 100)), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(at(statics.box_cells, cell(99, 99)), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(at(statics.box_cells, cell(102, 102)), (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(at(statics.box_cells, cell(101, 101)).empty());
    // The mound's square -1..9 covers columns and rows 99 to 101.
    EXPECT_EQ(at(statics.mound_cells, cell(99, 99)), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(at(statics.mound_cells, cell(101, 101)), (std::vector<std::uint32_t>{0}));
    // The mound reaches 9 on x, short of column 102, which starts at 16.
    EXPECT_TRUE(at(statics.mound_cells, cell(102, 101)).empty());
}

TEST(BodyBlocked, ContactRules) {
    // A box 2 m high from x = 1 to 3, z = -1 to 1.2; a body at z = 1.5 touches its +Z side.
    const CollisionWorld world = world_of({box(1, 0, -1, 3, 2, 1.5f - 0.3f)});
    struct Case {
        const char* name;
        float x, z, bottom, top;
        bool blocked;
    };
    // The body extends 0.3 each side: at x 0.7 its side is exactly 1.0, the box's min x, and that
    // is not blocked, while 0.71 overlaps. Vertically an exact touch does block: a bottom of 2.0
    // against the box top 2.0, or a top of 0.0 against its bottom.
    const Case cases[] = {
        {"side touching the box's min x", 0.7f, 0.0f, 0.35f, 1.8f, false},
        {"side just over it", 0.71f, 0.0f, 0.35f, 1.8f, true},
        {"bottom equal to the box top", 2.0f, 0.0f, 2.0f, 3.8f, true},
        {"bottom above the box top", 2.0f, 0.0f, 2.01f, 3.8f, false},
        {"top equal to the box bottom", 2.0f, 0.0f, -2.0f, 0.0f, true},
        {"beside it on Z, touching", 2.0f, 1.5f, 0.35f, 1.8f, false},
        {"far away", 50.0f, 50.0f, 0.35f, 1.8f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(body_blocked(world, c.x, c.z, c.bottom, c.top), c.blocked) << c.name;
}

TEST(BodyBlocked, BoxesInNeighbouringCellsBlockAcrossTheCellEdge) {
    // The body at x = 7.9 overlaps cells of columns 100 and 101; the box sits only in 101.
    const CollisionWorld world = world_of({box(8.1f, 0, -1, 9, 2, 1)});
    // At x 7.9 the body reaches 8.2, past the box's 8.1; at 7.7 it stops at 8.0.
    EXPECT_TRUE(body_blocked(world, 7.9f, 0.0f, 0.35f, 1.8f));
    EXPECT_FALSE(body_blocked(world, 7.7f, 0.0f, 0.35f, 1.8f));
}

TEST(BodyBlocked, SeesPieceBoxes) {
    CollisionWorld world = world_of({});
    add_piece_colliders(world, 7, {box(-1, 0, -0.125f, 1, 3, 0.125f)}, {});
    // The piece box spans z from -0.125 to 0.125. A body at z 0.3 reaches down to 0.0 and
    // overlaps, while at 0.43 it stops at 0.13.
    EXPECT_TRUE(body_blocked(world, 0.0f, 0.3f, 0.35f, 1.8f));
    EXPECT_FALSE(body_blocked(world, 0.0f, 0.43f, 0.35f, 1.8f));
    remove_piece_colliders(world, 7);
    EXPECT_FALSE(body_blocked(world, 0.0f, 0.3f, 0.35f, 1.8f));
}

TEST(StaticGroundHeight, MoundsAndBareGround) {
    const Mound low{0.0f, 0.0f, 3.0f, 0.5f, 11, MoundKind::rubble};
    const Mound high{1.0f, 0.0f, 2.0f, 1.5f, 12, MoundKind::clay};
    const CollisionWorld world = world_of({}, {low, high});
    // The static height is the larger of the mounds covering a point, and 0 where none do.
    EXPECT_EQ(static_ground_height(world, 100.0f, 100.0f), 0.0f) << "outside every mound";
    EXPECT_EQ(static_ground_height(world, 1.0f, 0.0f),
              std::fmax(mound_height(low, 1.0f, 0.0f), mound_height(high, 1.0f, 0.0f)))
        << "the larger of two overlapping mounds";
    EXPECT_EQ(static_ground_height(world, -2.0f, 0.5f), mound_height(low, -2.0f, 0.5f)) << "only one mound covers it";
}

TEST(StaticGroundHeight, NeverBelowZeroNearTheRim) {
    // Near the rim roughness can push the surface below 0; the ground stays at 0.
    const Mound m{0.0f, 0.0f, 2.0f, 0.05f, 3, MoundKind::rubble};
    const CollisionWorld world = world_of({}, {m});
    int negative_surfaces = 0;
    // 200 samples on a circle of radius 1.99, just inside the 2 m mound. At least one must dip
    // below 0 so that the clamp is actually tested.
    for (int i = 0; i < 200; ++i) {
        const float a = static_cast<float>(i) * 0.0314f;
        const float x = std::cos(a) * 1.99f;
        const float z = std::sin(a) * 1.99f;
        if (mound_height(m, x, z) < 0.0f) ++negative_surfaces;
        EXPECT_GE(static_ground_height(world, x, z), 0.0f);
    }
    EXPECT_GT(negative_surfaces, 0) << "the case needs a rim that dips below the ground";
}

TEST(GroundHeight, SurfacesWithinReachOfTheFeet) {
    CollisionWorld world = world_of({});
    // flat takes the height first, then the min x, min z, max x, max z of the surface.
    add_piece_colliders(world, 1, {}, {flat(3.2f, -1, -1, 1, 1)});
    struct Case {
        const char* name;
        float x, z, feet, expected;
    };
    // Feet 0.8 under the 3.2 floor do not reach it, while 0.2 under do; the surface edge at x 1.0
    // is included and 1.01 is not.
    const Case cases[] = {
        {"upper floor out of reach", 0.0f, 0.0f, 2.4f, 0.0f},
        {"upper floor within reach", 0.0f, 0.0f, 3.0f, 3.2f},
        {"edge of the surface counts", 1.0f, -1.0f, 3.0f, 3.2f},
        {"off the surface", 1.01f, 0.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(ground_height(world, c.x, c.z, c.feet), c.expected) << c.name;
}

TEST(GroundHeight, RampsRiseInTheirDirection) {
    struct Case {
        const char* name;
        std::uint8_t direction;
        float x, z, expected;
    };
    // Ramp over x 0..4, z 0..4, from 0 to 2 m.
    const Case cases[] = {
        {"towards +Z, start", 0, 2.0f, 0.0f, 0.0f},
        {"towards +Z, middle", 0, 2.0f, 2.0f, 1.0f},
        {"towards +Z, end", 0, 2.0f, 4.0f, 2.0f},
        {"towards -X, quarter", 1, 3.0f, 2.0f, 0.5f},
        {"towards -Z, three quarters", 2, 2.0f, 1.0f, 1.5f},
        {"towards +X, quarter", 3, 1.0f, 2.0f, 0.5f},
    };
    for (const Case& c : cases) {
        CollisionWorld world = world_of({});
        add_piece_colliders(world, 3, {}, {RampSurface{c.direction, 0.0f, 2.0f, 0.0f, 0.0f, 4.0f, 4.0f}});
        // Feet at 2.0, the ramp's top, so every point of the ramp lies at or below them and is
        // within reach.
        EXPECT_EQ(ground_height(world, c.x, c.z, 2.0f), c.expected) << c.name;
    }
}

TEST(GroundHeight, NeverBelowTheMounds) {
    const Mound m{0.0f, 0.0f, 3.0f, 1.0f, 5, MoundKind::rubble};
    CollisionWorld world = world_of({}, {m});
    // A floor 0.1 high under a 1 m mound: the mound surface wins, so ground_height never falls
    // below the static height.
    add_piece_colliders(world, 2, {}, {flat(0.1f, -2, -2, 2, 2)});
    EXPECT_EQ(ground_height(world, 0.0f, 0.0f, 0.5f), static_ground_height(world, 0.0f, 0.0f));
}

TEST(PieceColliders, AddReplaceAndRemoveKeepBothMapsInStep) {
    CollisionWorld world = world_of({});
    remove_piece_colliders(world, 99);
    EXPECT_TRUE(world.pieces().empty()) << "removing an unknown id changes nothing";
    EXPECT_TRUE(world.piece_cells().empty());

    // Spans columns 100 and 101 of row 100.
    add_piece_colliders(world, 5, {box(6, 0, 1, 10, 3, 2)}, {});
    EXPECT_EQ(world.pieces().at(5).cells, (Cells{cell(100, 100), cell(100, 101)}));
    EXPECT_TRUE(body_blocked(world, 7.0f, 1.5f, 0.35f, 1.8f));
    EXPECT_TRUE(body_blocked(world, 9.0f, 1.5f, 0.35f, 1.8f));

    // Re-adding the id replaces the boxes and moves the registration.
    add_piece_colliders(world, 5, {box(20, 0, 1, 21, 3, 2)}, {});
    ASSERT_EQ(world.pieces().size(), 1u);
    EXPECT_EQ(world.pieces().at(5).boxes.size(), 1u);
    EXPECT_EQ(world.pieces().at(5).cells, (Cells{cell(100, 102)}));
    EXPECT_FALSE(world.piece_cells().contains(cell(100, 100)));
    EXPECT_FALSE(body_blocked(world, 7.0f, 1.5f, 0.35f, 1.8f));

    // x from 16.5 to 23 also lies in column 102 (16 to 24); the cell lists both ids in the order
    // they were added.
    add_piece_colliders(world, 6, {box(16.5f, 0, 1, 23, 3, 2)}, {});
    EXPECT_EQ(world.piece_cells().at(cell(100, 102)), (std::vector<std::uint32_t>{5, 6}));
    remove_piece_colliders(world, 5);
    EXPECT_EQ(world.piece_cells().at(cell(100, 102)), (std::vector<std::uint32_t>{6}));
    remove_piece_colliders(world, 6);
    EXPECT_TRUE(world.pieces().empty());
    EXPECT_TRUE(world.piece_cells().empty()) << "cells drop their entry when their list empties";
}

TEST(PieceColliders, PieceWithoutGeometryIsRegisteredNowhere) {
    CollisionWorld world = world_of({});
    // With no boxes and no surfaces the piece is still recorded, but no cell points to it.
    add_piece_colliders(world, 4, {}, {});
    EXPECT_TRUE(world.pieces().at(4).cells.empty());
    EXPECT_TRUE(world.piece_cells().empty());
}

TEST(PieceColliders, SurfacesAloneRegisterTheirCells) {
    CollisionWorld world = world_of({});
    add_piece_colliders(world, 8, {}, {flat(0.2f, -9, -1, -7, 1)});
    // x from -9 to -7 covers columns 98 (-16 to -8) and 99; z from -1 to 1 covers rows 99 and 100.
    EXPECT_EQ(world.pieces().at(8).cells, (Cells{cell(99, 98), cell(99, 99), cell(100, 98), cell(100, 99)}));
}

TEST(PieceColliders, CopiesShareTheStaticPart) {
    CollisionWorld world = world_of({box(0, 0, 0, 1, 1, 1)});
    CollisionWorld copy = world;
    add_piece_colliders(copy, 1, {box(5, 0, 5, 6, 1, 6)}, {});
    // Both worlds point to one statics object, while pieces added to the copy stay out of the
    // original.
    EXPECT_EQ(&world.statics(), &copy.statics());
    EXPECT_TRUE(world.pieces().empty());
}

TEST(FindSpawnPoint, FreeFlatSpotIsTheWishItself) {
    const CollisionWorld world = world_of({});
    const MoveState spawn = find_spawn_point(world, 12.5f, -40.0f);
    // On bare ground the feet are at 0 and the eye is 1.7 above them.
    EXPECT_EQ(spawn, (MoveState{12.5f, 1.7f, -40.0f, 0.0f}));
}

TEST(FindSpawnPoint, InsideAWallTakesTheFirstFreeCandidateOfTheSpiral) {
    // A 2 m pillar: ring 1 (0.75 m) is blocked all round, ring 2 (1.5 m) is
    // free first at k = 1, the angle 0.74 + pi/4 (about 87 degrees).
    const CollisionWorld world = world_of({box(-1, 0, -1, 1, 3, 1)});
    const MoveState spawn = find_spawn_point(world, 0.0f, 0.0f);
    // With 0.74 + pi/4 ≈ 1.5254 rad, x = 1.5 cos ≈ 0.0681 and z = 1.5 sin ≈ 1.4985.
    EXPECT_NEAR(spawn.x, 0.0681, 1e-4);
    EXPECT_NEAR(spawn.z, 1.4985, 1e-4);
    EXPECT_EQ(spawn.feet, 0.0f);
    EXPECT_EQ(spawn.y, 1.7f);
}

TEST(FindSpawnPoint, StandsOnTheMound) {
    const Mound m{30.0f, 30.0f, 3.0f, 1.0f, 21, MoundKind::rubble};
    const CollisionWorld world = world_of({}, {m});
    const MoveState spawn = find_spawn_point(world, 30.0f, 30.0f);
    const float g = static_ground_height(world, 30.0f, 30.0f);
    // On a mound the feet take the static ground height g there, and y is g + 1.7.
    EXPECT_EQ(spawn, (MoveState{30.0f, g + 1.7f, 30.0f, g}));
}

TEST(FindSpawnPoint, NoFreeCandidateGivesTheWishOnFlatGround) {
    const CollisionWorld world = world_of({box(-100, 0, -100, 100, 3, 100)});
    // The 200 m box covers every candidate, so the wish is returned with feet at 0 even though it
    // is inside the box.
    EXPECT_EQ(find_spawn_point(world, 5.0f, 6.0f), (MoveState{5.0f, 1.7f, 6.0f, 0.0f}));
}

TEST(FindSpawnPoint, StaysInsideTheWorldLimit) {
    // At x = 790 only candidates with |x| < 773 count: the far rings reach back inside.
    const CollisionWorld world = world_of({});
    const MoveState spawn = find_spawn_point(world, 790.0f, 0.0f);
    EXPECT_LT(std::fabs(spawn.x), 773.0f);
    EXPECT_GT(spawn.x, 760.0f);
}

}  // namespace
}  // namespace ilvo
