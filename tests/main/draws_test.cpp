/*
 * Checks the code that turns the client's world into draws: the 4x4 matrix helpers, the placement
 * of dropped items and pieces, the brightness of worn pieces, the build ghost's colour, and the
 * showcase figures' looks and poses. The WorldDrawList fixture builds a small scene and session,
 * and each of its tests reads the draw list that one call appends to.
 */
#include "main/draws/mat4_ops.h"
#include "main/draws/showcase.h"
#include "main/draws/world_draws.h"

#include "construction/piece_geometry.h"
#include "session/client_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace ilvo {
namespace {

// Compares all 16 elements within 1e-6 and names the element that fails.
void expect_matrix(const Mat4& actual, const Mat4& expected, const char* name) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << name << ", element " << i;
}

// Matrices are column-major, with the translation in elements 12 to 14. Each helper multiplies its
// operation on the right of the given matrix, so it acts before what that matrix holds:
// translating the doubled matrix by (1, 0, -1) stores (2, 0, -2), and rotating or scaling the
// translated one leaves (5, 6, 7) in place.
TEST(Mat4Ops, PostMultiplyInTheOrderTheyApply) {
    const Mat4 doubled{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const Mat4 at_567{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    struct Case {
        const char* name;
        Mat4 actual;
        Mat4 expected;
    };
    const Case cases[] = {
        {"translate the identity",
         mat4_translate(IDENTITY_MAT4, {1, 2, 3}),
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
        {"a translation after a scale is scaled too",
         mat4_translate(doubled, {1, 0, -1}),
         {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, -2, 1}},
        {"a quarter turn about +Y sends +X to -Z",
         mat4_rotate(IDENTITY_MAT4, std::numbers::pi_v<float> / 2, {0, 1, 0}),
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"the axis is normalised",
         mat4_rotate(IDENTITY_MAT4, std::numbers::pi_v<float> / 2, {0, 2, 0}),
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"a turn about +Z sends +X to +Y",
         mat4_rotate(IDENTITY_MAT4, std::numbers::pi_v<float> / 2, {0, 0, 1}),
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"a rotation keeps the translation",
         mat4_rotate(at_567, std::numbers::pi_v<float> / 2, {0, 1, 0}),
         {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 6, 7, 1}},
        {"a scale multiplies the columns and keeps the translation",
         mat4_scale(at_567, {2, 3, 4}),
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1}},
    };
    for (const Case& c : cases) expect_matrix(c.actual, c.expected, c.name);
}

// Each id gets a whole number of degrees, turned into radians at 0.017453292 per degree; id 0 is
// not turned.
TEST(DroppedItems, TurnedByAFixedAnglePerId) {
    struct Case {
        std::uint32_t id;
        std::uint32_t degrees;
    };
    const Case cases[] = {{0, 0}, {1, 241}, {2, 226}, {1000, 352}, {0xFFFFFFFFu, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(dropped_item_angle(c.id), static_cast<float>(c.degrees) * 0.017453292f) << "id " << c.id;
    }
}

// Moved to the position, turned about +Y by the id's angle, then shrunk to 0.7: the first column
// is (0.7 cos a, 0, -0.7 sin a) and the translation (10, 1, -4).
TEST(DroppedItems, MatrixMovesTurnsAndShrinksTheBox) {
    const Mat4 m = dropped_item_matrix(1, {10, 1, -4});
    const float a = dropped_item_angle(1);
    const Mat4 expected{0.7f * std::cos(a), 0, -0.7f * std::sin(a), 0, 0,  0.7f, 0,  0,
                        0.7f * std::sin(a), 0, 0.7f * std::cos(a),  0, 10, 1,    -4, 1};
    expect_matrix(m, expected, "item 1");
}

PieceDef piece_def(PieceKind kind, PieceMaterial material, float hp) {
    PieceDef def;
    def.kind = kind;
    def.material = material;
    def.hp = hp;
    return def;
}

// Every piece made here has az 2, level 0 and rotation 1; ax defaults to 1.
PlacedPiece placed(std::uint32_t id, std::uint16_t type, float hp, std::uint8_t quality, std::uint8_t ax = 1) {
    return PlacedPiece{.id = id, .hp = hp, .type = type, .ax = ax, .az = 2, .level = 0, .rot = 1, .quality = quality};
}

// Brightness runs linearly from 0.55 at no hit points to 1.0 at full, so half gives 0.55 + 0.45 /
// 2 = 0.775. Full hit points scale with quality: at 50 they are the type's 100, at 100 they are
// 150 since 75 reads as half, and at quality 1 they are below 60, so 60 is already full.
TEST(PieceBrightness, FromRuinedToWhole) {
    const PieceDef wall = piece_def(PieceKind::wall, PieceMaterial::brick, 100.0f);
    struct Case {
        const char* name;
        float hp;
        std::uint8_t quality;
        float brightness;
    };
    const Case cases[] = {
        {"no hit points", 0.0f, 50, 0.55f},
        {"full for quality 50", 100.0f, 50, 1.0f},
        {"above the quality-scaled maximum", 180.0f, 50, 1.0f},
        {"half", 50.0f, 50, 0.775f},
        {"half of a quality-100 maximum", 75.0f, 100, 0.775f},
        {"above the maximum of quality 1", 60.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(piece_brightness(wall, placed(1, 0, c.hp, c.quality)), c.brightness) << c.name;
    }
}

TEST(GhostColour, GreenWhenValidRedWhenRefused) {
    EXPECT_EQ(ghost_colour(true), (Rgba{0.10f, 0.85f, 0.20f, 0.55f}));
    EXPECT_EQ(ghost_colour(false), (Rgba{0.95f, 0.12f, 0.08f, 0.55f}));
}

// A scene with the dropped-item box and two piece meshes, and a session that
// knows two piece types, two dropped items and three pieces on plot 3.
class WorldDrawList : public ::testing::Test {
protected:
    // Unlike the mesh materials 5, 6 and 7, so a ghost draw shows it took the scene's ghost
    // material.
    static constexpr std::uint32_t GHOST_MATERIAL = 42;

    WorldDrawList() : state(nullptr, "ana", SigningKey(Ed25519Seed{}), [] { return Duration{}; }) {
        SceneModel box;
        // The box model's one part uses material 7, which the dropped-item draws take.
        box.parts.push_back(ModelPart{0, 36, 0, 7, Aabb{{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}}});
        scene.models.emplace(std::string(DROPPED_ITEM_MODEL), box);
        scene.ghost_material = GHOST_MATERIAL;
        // Meshes are looked up by kind and material: a wooden wall uses material 5, a stone floor
        // 6.
        scene.piece_meshes[PieceMeshKey{PieceKind::wall, PieceMaterial::wood}] = {
            PieceMesh{100, 36, 24, 5, Aabb{{-1, 0, -0.1f}, {1, 3, 0.1f}}}};
        scene.piece_meshes[PieceMeshKey{PieceKind::floor, PieceMaterial::stone}] = {
            PieceMesh{200, 6, 48, 6, Aabb{{-1, -0.1f, -1}, {1, 0, 1}}}};

        // Type 0 is a wooden wall with 100 hp and type 1 a stone floor with 50; any higher type is
        // past the catalogue.
        state.pieces.pieces = {piece_def(PieceKind::wall, PieceMaterial::wood, 100.0f),
                               piece_def(PieceKind::floor, PieceMaterial::stone, 50.0f)};
        state.ground_items[1] = GroundItem{.qty = 1, .item = 0, .quality = 50, .x = 3, .y = 0, .z = 4};
        state.ground_items[2] = GroundItem{.qty = 5, .item = 1, .quality = 50, .x = -3, .y = 1, .z = 0};
        state.plot_pieces[3] = {
            {7, placed(7, 0, 100.0f, 50)},     // whole wall
            {8, placed(8, 1, 0.0f, 50, 4)},    // ruined floor
            {9, placed(9, 5, 100.0f, 50, 6)},  // a type the catalogue lacks
        };
    }

    Scene scene;
    ClientState state;
    std::vector<SceneDraw> draws;
};

// One draw per ground item, item 1 first here, each placed by dropped_item_matrix from its id and
// position.
TEST_F(WorldDrawList, DroppedItemsAreBoxesAtTheirPlaces) {
    add_dropped_items(scene, state, draws);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].transform, dropped_item_matrix(1, {3, 0, 4}));
    EXPECT_EQ(draws[1].transform, dropped_item_matrix(2, {-3, 1, 0}));
    EXPECT_EQ(draws[0].material, 7u);
}

// The wall at full hp draws without the tint flag; the floor at 0 hp gets DRAW_USE_TINT and the
// 0.55 grey of a ruined piece. Piece 9's type 5 is past the catalogue and gives no draw.
TEST_F(WorldDrawList, PiecesOnTheirPlotTintedByWear) {
    add_plot_pieces(scene, state, draws);
    ASSERT_EQ(draws.size(), 2u) << "the unknown type is skipped";
    const PlotCorner origin = state.plot_origins[3];
    EXPECT_EQ(draws[0].transform, piece_matrix(origin.x, origin.z, state.plot_pieces[3][7]));
    EXPECT_EQ(draws[0].flags, 0u) << "a whole piece keeps its material's colour";
    EXPECT_EQ(draws[0].material, 5u);
    EXPECT_EQ(draws[1].transform, piece_matrix(origin.x, origin.z, state.plot_pieces[3][8]));
    EXPECT_EQ(draws[1].flags, DRAW_USE_TINT);
    EXPECT_EQ(draws[1].tint, (Rgba{0.55f, 0.55f, 0.55f, 1.0f})) << "a ruined piece darkened";
}

// Plot 999 has no entry in the origin table, so its pieces are placed from corner (0, 0) instead.
TEST_F(WorldDrawList, APlotOutsideTheTableStandsAtTheOrigin) {
    state.plot_pieces[999] = {{11, placed(11, 0, 100.0f, 50)}};
    state.plot_pieces.erase(3);
    add_plot_pieces(scene, state, draws);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].transform, piece_matrix(0.0f, 0.0f, state.plot_pieces[999][11]));
}

// The ghost is drawn once, with the scene's ghost material and its verdict's tint, at the matrix a
// placed piece in that plot would get. Type 2 is past the two types and draws nothing.
TEST_F(WorldDrawList, GhostInItsVerdictsColour) {
    const PlacedPiece ghost = placed(0, 0, 1.0f, 50, 10);
    const PlotCorner origin = state.plot_origins[3];
    for (const bool valid : {true, false}) {
        draws.clear();
        add_build_ghost(scene, state, ghost, 3, valid, draws);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].tint, ghost_colour(valid));
        EXPECT_EQ(draws[0].material, GHOST_MATERIAL);
        EXPECT_EQ(draws[0].transform, piece_matrix(origin.x, origin.z, ghost));
    }
    draws.clear();
    add_build_ghost(scene, state, placed(0, 2, 1.0f, 50), 3, true, draws);
    EXPECT_TRUE(draws.empty()) << "a type past the catalogue";
}

// With an empty catalogue no type is known, so neither pieces nor a ghost are drawn.
TEST_F(WorldDrawList, NothingBeforeThePieceCatalogueArrives) {
    state.pieces.pieces.clear();
    add_plot_pieces(scene, state, draws);
    add_build_ghost(scene, state, placed(0, 0, 1.0f, 50), 3, true, draws);
    EXPECT_TRUE(draws.empty());
}

// Six figures: the model alternates 0 and 1, the skins follow a fixed list, and top and bottom
// match random_appearance for a 16-byte seed filled with i times 37 plus 5, so figure 1 uses 42.
TEST(ShowcaseAppearances, FixedLooksWithAlternatingModelsAndChosenSkins) {
    const std::vector<Appearance> looks = showcase_appearances(0, 6);
    ASSERT_EQ(looks.size(), 6u);
    const std::uint8_t skins[] = {1, 7, 4, 9, 2, 6};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        std::array<std::uint8_t, 16> seed{};
        seed.fill(static_cast<std::uint8_t>(i * 37 + 5));
        const Appearance drawn = random_appearance(seed);
        EXPECT_EQ(looks[i].model, i % 2) << i;
        EXPECT_EQ(looks[i].skin, skins[i]) << i;
        EXPECT_EQ(looks[i].top, drawn.top) << i;
        EXPECT_EQ(looks[i].bottom, drawn.bottom) << i;
    }
    EXPECT_NE(looks[0].top, looks[2].top) << "each figure has a look of its own";
}

// First is included and last left out, with the range cut at six figures; a start at or past six
// gives none, and each figure keeps its place in the full list.
TEST(ShowcaseAppearances, ARangeServesAtMostTheSixFigures) {
    struct Case {
        const char* name;
        std::size_t first;
        std::size_t last;
        std::size_t count;
    };
    const Case cases[] = {
        {"the last two", 4, 6, 2}, {"past the end", 4, 9, 2}, {"empty", 3, 3, 0}, {"beyond", 7, 9, 0}};
    for (const Case& c : cases) {
        const std::vector<Appearance> looks = showcase_appearances(c.first, c.last);
        ASSERT_EQ(looks.size(), c.count) << c.name;
        if (c.count > 0) {
            EXPECT_EQ(looks[0], showcase_appearances(0, 6)[c.first]) << c.name;
        }
    }
}

TEST(ShowcasePose, ARowAheadOfTheCameraOnTheGround) {
    const Vec3 camera{10, 30, 20};
    const float facing = std::numbers::pi_v<float> + 0.6f;
    struct Case {
        std::size_t i;
        float x;
        float speed;
    };
    const Case cases[] = {{0, 7.25f, 0.0f}, {2, 9.45f, 1.4f}, {5, 12.75f, 4.5f}};
    for (const Case& c : cases) {
        const ShowcasePose pose = showcase_pose(c.i, camera, 0.0f, 4.5f);
        EXPECT_NEAR(pose.feet.x, c.x, 1e-5f) << c.i;
        EXPECT_EQ(pose.feet.y, 0.0f) << c.i;
        EXPECT_NEAR(pose.feet.z, 15.5f, 1e-5f) << c.i;
        EXPECT_FLOAT_EQ(pose.facing, facing) << c.i;
        EXPECT_NEAR(pose.velocity.x, std::sin(facing) * c.speed, 1e-6f) << c.i;
        EXPECT_NEAR(pose.velocity.z, -std::cos(facing) * c.speed, 1e-6f) << c.i;
    }
}

}  // namespace
}  // namespace ilvo
