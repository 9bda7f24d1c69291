/*
 * Checks where a placed piece ends up in the world: its transform matrix, its part boxes turned by
 * quarter turns, the boxes and walkable surfaces of each kind, its preview box, and how a free
 * position snaps to a plot cell. A slot is given in plot coordinates plus a level, each level 3
 * high, added to a plot corner. Rotations count quarter turns that map (x, z) to (-z, x) and are
 * taken modulo 4. Floors, stairs, chests and kilns sit at odd cell centres, and walls sit on the
 * even edges between them.
 */
#include "construction/piece_geometry.h"

#include "../support/piece_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ilvo {
namespace {

using namespace test;

// A corner away from the origin makes a missing or doubled offset show.
constexpr float CORNER_X = 130.0f;
constexpr float CORNER_Z = -370.0f;

Aabb box(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z) {
    return Aabb{{min_x, min_y, min_z}, {max_x, max_y, max_z}};
}

void expect_box(const Aabb& actual, const Aabb& expected, const char* name) {
    EXPECT_EQ(actual.min.x, expected.min.x) << name;
    EXPECT_EQ(actual.min.y, expected.min.y) << name;
    EXPECT_EQ(actual.min.z, expected.min.z) << name;
    EXPECT_EQ(actual.max.x, expected.max.x) << name;
    EXPECT_EQ(actual.max.y, expected.max.y) << name;
    EXPECT_EQ(actual.max.z, expected.max.z) << name;
}

PieceDef def_of(PieceKind kind) { return PieceDef{"p", "P", kind, PieceMaterial::brick, 100.0f, 0, {}}; }

// The matrix is column-major, so the translation sits in elements 12 to 14: here the corner plus
// slot 1 on x and z, and level 2 × 3 = 6 on y.
TEST(PieceMatrix, TranslatesToTheSlotWithTheIdentityTurnAtRot0) {
    const Mat4 m = piece_matrix(-370.0f, -370.0f, piece(1, FLOOR, 1, 1, 2, 0));
    const Mat4 expected{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -369, 6, -369, 1};
    for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(m[k], expected[k]) << "element " << k;
}

TEST(PieceMatrix, TurnsLikeTheQuarterTurnRule) {
    // The quarter-turn maps the piece's own (x, z) to (-z, x), rot times.
    struct Case {
        std::uint8_t rot;
        std::pair<float, float> x_axis;  // where own +X lands
        std::pair<float, float> z_axis;  // where own +Z lands
    };
    const Case cases[] = {
        {0, {1, 0}, {0, 1}}, {1, {0, 1}, {-1, 0}}, {2, {-1, 0}, {0, -1}}, {3, {0, -1}, {1, 0}}, {5, {0, 1}, {-1, 0}},
    };
    for (const Case& c : cases) {
        const Mat4 m = piece_matrix(CORNER_X, CORNER_Z, piece(1, WALL, 2, 5, 1, c.rot));
        // This is the single-precision quarter turn, and rot 5 gives the same angle as rot 1.
        const float angle = static_cast<float>(c.rot % 4) * -1.5707964f;
        // The exact single-precision sine and cosine, so odd turns keep a tiny cosine.
        EXPECT_EQ(m[0], std::cos(angle)) << "rot " << int{c.rot};
        EXPECT_EQ(m[8], std::sin(angle)) << "rot " << int{c.rot};
        EXPECT_NEAR(m[0], c.x_axis.first, 1e-6f) << "rot " << int{c.rot};
        EXPECT_NEAR(m[2], c.x_axis.second, 1e-6f) << "rot " << int{c.rot};
        EXPECT_NEAR(m[8], c.z_axis.first, 1e-6f) << "rot " << int{c.rot};
        EXPECT_NEAR(m[10], c.z_axis.second, 1e-6f) << "rot " << int{c.rot};
        // The turn is about the vertical axis only, so y stays a unit axis with no tilt.
        EXPECT_EQ(m[5], 1.0f);
        EXPECT_EQ(m[1], 0.0f);
        EXPECT_EQ(m[12], CORNER_X + 2.0f);
        EXPECT_EQ(m[13], 3.0f);
        EXPECT_EQ(m[14], CORNER_Z + 5.0f);
        EXPECT_EQ(m[15], 1.0f);
    }
    // The cosine of the float quarter turn is a tiny nonzero value, and the matrix keeps it rather
    // than snapping it to 0.
    EXPECT_NE(piece_matrix(0, 0, piece(1, WALL, 2, 1, 0, 1))[0], 0.0f);
}

// rot 1 maps (x, z) to (-z, x), so x spans -0.9..-0.3 (the negated z range) and z takes the old x
// range 0.1..0.5. The y range is never turned.
TEST(PiecePartFootprints, TurnTableForEveryRotation) {
    // An off-centre box shows every swap and sign change.
    const Aabb local = box(0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f);
    const float x = 10.0f;
    const float base = 3.0f;
    const float z = 20.0f;
    struct Case {
        const char* name;
        std::uint8_t rot;
        float min_x, max_x, min_z, max_z;  // turned, before the move
    };
    const Case cases[] = {
        {"rot 0", 0, 0.1f, 0.5f, 0.3f, 0.9f},
        {"rot 1", 1, -0.9f, -0.3f, 0.1f, 0.5f},
        {"rot 2", 2, -0.5f, -0.1f, -0.9f, -0.3f},
        {"rot 3", 3, 0.3f, 0.9f, -0.5f, -0.1f},
        {"rot 6 is rot 2", 6, -0.5f, -0.1f, -0.9f, -0.3f},
    };
    for (const Case& c : cases) {
        // Slot and level are zero, so only the x, base and z arguments move the box.
        const std::vector<Aabb> world = piece_part_footprints({&local, 1}, piece(1, WALL, 0, 0, 0, c.rot), x, base, z);
        ASSERT_EQ(world.size(), 1u) << c.name;
        expect_box(world[0], box(x + c.min_x, base + 0.2f, z + c.min_z, x + c.max_x, base + 0.7f, z + c.max_z), c.name);
    }
}

// Swapping and negating floats are exact, so the result must equal the min and max of the turned
// corners bit for bit.
TEST(PiecePartFootprints, AgreesWithTurningTheCorners) {
    const Aabb local = box(-0.8f, 0.2f, -0.3f, 0.6f, 0.9f, 0.25f);
    for (std::uint8_t rot = 0; rot < 4; ++rot) {
        std::pair<float, float> a{local.min.x, local.min.z};
        std::pair<float, float> b{local.max.x, local.max.z};
        for (int turn = 0; turn < rot; ++turn) {
            a = {-a.second, a.first};
            b = {-b.second, b.first};
        }
        const Aabb turned = piece_part_footprints({&local, 1}, piece(1, CHEST, 0, 0, 0, rot), 0, 0, 0)[0];
        EXPECT_EQ(turned.min.x, std::min(a.first, b.first)) << int{rot};
        EXPECT_EQ(turned.max.x, std::max(a.first, b.first)) << int{rot};
        EXPECT_EQ(turned.min.z, std::min(a.second, b.second)) << int{rot};
        EXPECT_EQ(turned.max.z, std::max(a.second, b.second)) << int{rot};
    }
}

// A wall 2 long and 0.25 thick becomes 0.25 wide on x and 2 long on z.
TEST(PiecePartFootprints, AWallTurnedOnceRunsAlongZ) {
    const Aabb wall_box = box(-1, 0, -0.125f, 1, 3, 0.125f);
    const Aabb turned = piece_part_footprints({&wall_box, 1}, piece(1, WALL, 0, 0, 0, 1), 0, 0, 0)[0];
    expect_box(turned, box(-0.125f, 0, -1, 0.125f, 3, 1), "wall rot 1");
}

// A floor has only a flat surface 0.2 above its level, spanning 1 on either side of the cell
// centre.
TEST(PieceBounds, BoxesAndSurfacesPerKind) {
    const float x = CORNER_X + 5.0f;
    const float z = CORNER_Z + 7.0f;

    const PieceBounds floor = piece_bounds(def_of(PieceKind::floor), piece(1, FLOOR, 5, 7, 1, 3), CORNER_X, CORNER_Z);
    EXPECT_TRUE(floor.boxes.empty());
    ASSERT_EQ(floor.surfaces.size(), 1u);
    const auto* flat = std::get_if<FlatSurface>(&floor.surfaces[0]);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->height, 3.0f + 0.2f);
    EXPECT_EQ(flat->min_x, x - 1.0f);
    EXPECT_EQ(flat->min_z, z - 1.0f);
    EXPECT_EQ(flat->max_x, x + 1.0f);
    EXPECT_EQ(flat->max_z, z + 1.0f);

    // Stairs rise over one level, from level 2 at 6 up to 9.2. The ramp direction is the rotation
    // modulo 4 for all eight inputs.
    for (std::uint8_t rot = 0; rot < 8; ++rot) {
        const PieceBounds stairs =
            piece_bounds(def_of(PieceKind::stairs), piece(1, STAIRS, 5, 7, 2, rot), CORNER_X, CORNER_Z);
        EXPECT_TRUE(stairs.boxes.empty());
        ASSERT_EQ(stairs.surfaces.size(), 1u);
        const auto* ramp = std::get_if<RampSurface>(&stairs.surfaces[0]);
        ASSERT_NE(ramp, nullptr);
        EXPECT_EQ(ramp->direction, rot % 4);
        EXPECT_EQ(ramp->start_height, 6.0f);
        EXPECT_EQ(ramp->end_height, (6.0f + 3.0f) + 0.2f);
        EXPECT_EQ(ramp->min_x, x - 1.0f);
        EXPECT_EQ(ramp->max_z, z + 1.0f);
    }

    // A kiln has two boxes: a body reaching 0.8 around the centre and up to 1.7 above the floor,
    // and a chimney reaching up to 2.8.
    const PieceBounds kiln = piece_bounds(def_of(PieceKind::kiln), piece(1, KILN, 5, 7, 1, 1), CORNER_X, CORNER_Z);
    EXPECT_TRUE(kiln.surfaces.empty());
    ASSERT_EQ(kiln.boxes.size(), 2u);
    expect_box(kiln.boxes[0], box(x - 0.8f, 3.0f + 0.2f, z - 0.8f, x + 0.8f, 3.0f + 1.7f, z + 0.8f), "kiln body");
    // The chimney (0.2..0.6 on both axes) turned once: x -0.6..-0.2, z 0.2..0.6.
    expect_box(kiln.boxes[1], box(x - 0.6f, 3.0f + 1.7f, z + 0.2f, x - 0.2f, 3.0f + 2.8f, z + 0.6f), "kiln chimney");

    // The window sits at slot 4, one short of x, because a turned wall stands on an x edge. Box 2
    // is 0.25 thick around that edge.
    const PieceBounds window =
        piece_bounds(def_of(PieceKind::wall_window), piece(1, WALL_WINDOW, 4, 7, 0, 1), CORNER_X, CORNER_Z);
    EXPECT_TRUE(window.surfaces.empty());
    ASSERT_EQ(window.boxes.size(), 4u);
    expect_box(window.boxes[2], box(x - 1.0f - 0.125f, 0, z - 0.5f, x - 1.0f + 0.125f, 1, z + 0.5f), "sill");
}

// The preview is one box around everything a kind has. For a floor that is its surface as a slab
// from 0.05 below the level to 0.25 above it; for a door, the full wall slab; for a kiln, the body
// and chimney together.
TEST(PiecePreviewBounds, PerKind) {
    const float x = CORNER_X + 3.0f;
    const float z = CORNER_Z + 9.0f;
    // A kind with nothing to enclose gives back the starting box, with min at +max float and max
    // at -max float, as the last case expects.
    constexpr float big = std::numeric_limits<float>::max();
    struct Case {
        const char* name;
        PieceKind kind;
        PlacedPiece piece;
        Aabb expected;
    };
    const Case cases[] = {
        {"floor", PieceKind::floor, piece(1, FLOOR, 3, 9, 1), box(x - 1, 3.0f - 0.05f, z - 1, x + 1, 3.25f, z + 1)},
        {"stairs", PieceKind::stairs, piece(1, STAIRS, 3, 9, 2, 1), box(x - 1, 6, z - 1, x + 1, 6.0f + 3.2f, z + 1)},
        {"chest: its one box", PieceKind::chest, piece(1, CHEST, 3, 9, 0, 0),
         box(x - 0.5f, 0.2f, z - 0.3f, x + 0.5f, 0.9f, z + 0.3f)},
        {"chest turned", PieceKind::chest, piece(1, CHEST, 3, 9, 0, 3),
         box(x - 0.3f, 0.2f, z - 0.5f, x + 0.3f, 0.9f, z + 0.5f)},
        {"wall_door: the full slab", PieceKind::wall_door, piece(1, WALL_DOOR, 2, 9, 1, 1),
         box(x - 1.0f - 0.125f, 3, z - 1, x - 1.0f + 0.125f, 6, z + 1)},
        {"kiln: body and chimney", PieceKind::kiln, piece(1, KILN, 3, 9, 0, 0),
         box(x - 0.8f, 0.2f, z - 0.8f, x + 0.8f, 2.8f, z + 0.8f)},
        {"a kind without boxes: the inverted start", static_cast<PieceKind>(9), piece(1, FLOOR, 3, 9, 0),
         box(big, big, big, -big, -big, -big)},
    };
    for (const Case& c : cases) {
        expect_box(piece_preview_bounds(def_of(c.kind), c.piece, CORNER_X, CORNER_Z), c.expected, c.name);
    }
}

// Centred kinds snap to the odd cell centre, held within 1 and 39. A point on a boundary takes the
// higher centre, and NaN gives 1. The chosen rot is kept modulo 4.
TEST(PlotCell, SnapsToCentresAndEdges) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        PieceKind kind;
        float x, z;
        std::uint8_t rot;
        PlotCell expected;
    };
    // Walls take the edge of the point's cell that lies nearest the point and ignore the given
    // rot: an x edge gives rot 1 and a z edge gives rot 0. At (6.5, 8.5) in cell (7, 9), the
    // lower-x and lower-z edges are both 0.5 away, and lower-x wins. At 55 the point lies beyond
    // the plot, so the cell is clamped to 39 and the wall goes to the far edge, 40.
    const Case cases[] = {
        {"floor past both borders", PieceKind::floor, 39.9999f, -5.0f, 2, {39, 1, 2}},
        {"chest keeps the chosen rot modulo 4", PieceKind::chest, 4.5f, 0.0f, 6, {5, 1, 2}},
        {"stairs on a cell boundary take the higher cell", PieceKind::stairs, 4.0f, 2.0f, 0, {5, 3, 0}},
        {"floor far outside", PieceKind::floor, inf, -inf, 1, {39, 1, 1}},
        {"floor at a NaN", PieceKind::kiln, nan, 7.0f, 0, {1, 7, 0}},
        {"wall near the lower-x edge", PieceKind::wall, 0.3f, 1.0f, 3, {0, 1, 1}},
        {"wall near the higher-x edge", PieceKind::wall, 1.7f, 1.0f, 0, {2, 1, 1}},
        {"wall near the lower-z edge", PieceKind::wall_door, 1.0f, 0.2f, 1, {1, 0, 0}},
        {"wall near the higher-z edge", PieceKind::wall_window, 1.0f, 1.9f, 1, {1, 2, 0}},
        {"wall at the cell centre: lower-x wins the tie", PieceKind::wall, 1.0f, 1.0f, 0, {0, 1, 1}},
        {"lower-x ties lower-z", PieceKind::wall, 6.5f, 8.5f, 0, {6, 9, 1}},
        {"higher-x ties higher-z", PieceKind::wall, 7.5f, 9.5f, 0, {8, 9, 1}},
        {"higher-x ties lower-z", PieceKind::wall, 7.5f, 8.5f, 0, {8, 9, 1}},
        {"lower-z nearest", PieceKind::wall, 7.0f, 8.7f, 0, {7, 8, 0}},
        {"wall in the last cell near its far edge", PieceKind::wall, 39.99f, 5.0f, 0, {40, 5, 1}},
        {"wall beyond the plot snaps to the far edge", PieceKind::wall, 55.0f, 38.6f, 0, {40, 39, 1}},
        {"-0 on z is nearer than +0 on x", PieceKind::wall, 0.0f, -0.0f, 0, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plot_cell(c.kind, c.x, c.z, c.rot), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
