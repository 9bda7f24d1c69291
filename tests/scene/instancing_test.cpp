/*
 * Checks how scene models and piece meshes become draws and colliders. transform_aabb bounds a box
 * under a matrix, place_model stands a model on the ground under yaw and pitch, instance_model
 * uses a matrix unchanged, and instance_piece_mesh adds a shade or ghost tint. scene_with_model
 * gives every part 36 indices and material 7, so each draw can be matched to its part. Matrices
 * keep their translation in elements 12 to 14.
 */
#include "scene/instancing.h"

#include "box_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace ilvo {
namespace {

using test::box;
using test::expect_box;

// Sets the translation elements 12 to 14 on a copy; m is taken by value, so the caller's matrix is
// unchanged.
Mat4 translated(Mat4 m, float x, float y, float z) {
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

TEST(TransformAabb, EnclosesTheTransformedCorners) {
    // Its columns send +X to -Z and +Z to +X, so a box 2 wide in X and 0.25 deep in Z comes out
    // 0.25 wide and 2 deep.
    const Mat4 quarter_about_y{0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    // With c the cosine of an eighth turn, the corner (1, 1) in X and Z goes to x = c + c = 2c,
    // about 1.414, so the box grows to ±2c.
    const float c = std::cos(0.7853982f);
    const Mat4 eighth_about_y{c, 0, -c, 0, 0, 1, 0, 0, c, 0, c, 0, 0, 0, 0, 1};
    struct Case {
        const char* name;
        Mat4 matrix;
        Aabb in;
        Aabb out;
    };
    const Case cases[] = {
        {"identity", IDENTITY_MAT4, box(-1, 0, -0.125f, 1, 3, 0.125f), box(-1, 0, -0.125f, 1, 3, 0.125f)},
        {"quarter turn about Y swaps the extents", quarter_about_y, box(-1, 0, -0.125f, 1, 3, 0.125f),
         box(-0.125f, 0, -1, 0.125f, 3, 1)},
        {"eighth turn grows the box", eighth_about_y, box(-1, 0, -1, 1, 1, 1), box(-2 * c, 0, -2 * c, 2 * c, 1, 2 * c)},
        {"translation", translated(IDENTITY_MAT4, 10, -2, 5), box(0, 0, 0, 1, 1, 1), box(10, -2, 5, 11, -1, 6)},
    };
    for (const Case& k : cases) expect_box(transform_aabb(k.matrix, k.in), k.out, k.name);
}

// A scene holding one model of the given parts; each part's bounds are its box.
Scene scene_with_model(const char* name, const std::vector<Aabb>& parts) {
    Scene scene;
    SceneModel model;
    std::uint32_t first = 0;
    for (const Aabb& b : parts) {
        // Parts take consecutive runs of 36 indices from base vertex 0, and the model bounds are
        // the union of their boxes.
        model.parts.push_back(ModelPart{first, 36, 0, 7, b});
        unite(model.bounds, b);
        first += 36;
    }
    scene.models.emplace(name, model);
    return scene;
}

TEST(PlaceModel, RestsOnTheGroundAndAddsOneDrawPerPart) {
    Scene scene =
        scene_with_model("crate", {box(-0.5f, -1, -0.5f, 0.5f, 0, 0.5f), box(-0.25f, 0, -0.25f, 0.25f, 1, 0.25f)});
    // The model bounds reach from y -1 to 1, so the whole model is raised by 1 to stand on y 0.
    // The trailing arguments are yaw and pitch in degrees and whether to add colliders.
    place_model(scene, "crate", {10, 0, 20}, 0, 0, true);
    ASSERT_EQ(scene.draws.size(), 2u);
    for (std::size_t p = 0; p < 2; ++p) {
        const SceneDraw& d = scene.draws[p];
        EXPECT_EQ(d.first_index, 36u * p);
        EXPECT_EQ(d.index_count, 36u);
        EXPECT_EQ(d.material, 7u);
        EXPECT_EQ(d.flags, 0u) << "no tint";
        EXPECT_EQ(d.no_shadow, 0);
        EXPECT_EQ(d.transform[13], 1.0f) << "lifted by the depth of its lowest point";
    }
    expect_box(scene.draws[0].world_bounds, box(9.5f, 0, 19.5f, 10.5f, 1, 20.5f), "lower part");
    expect_box(scene.draws[1].local_bounds, box(-0.25f, 0, -0.25f, 0.25f, 1, 0.25f), "local bounds are the part's");
    ASSERT_EQ(scene.colliders.size(), 1u);
    // There is one collider for the whole model, not one per part: y -1 to 1, raised by 1, spans 0
    // to 2.
    expect_box(scene.colliders[0], box(9.5f, 0, 19.5f, 10.5f, 2, 20.5f), "collider");
}

TEST(PlaceModel, PitchTurnsUpOntoZAndStillRestsAtTheGivenHeight) {
    Scene scene = scene_with_model("tyre", {box(-0.4f, 0, -0.4f, 0.4f, 0.2f, 0.4f)});
    // A pitch of 90 stands the tyre's ±0.4 Z extent upright, and the lift puts its lowest point at
    // the given y of -0.5, so it spans -0.5 to 0.3.
    place_model(scene, "tyre", {0, -0.5f, 0}, 0, 90, false);
    ASSERT_EQ(scene.draws.size(), 1u);
    const Mat4& m = scene.draws[0].transform;
    EXPECT_NEAR(m[4], 0, 1e-6f);
    EXPECT_NEAR(m[5], 0, 1e-6f);
    EXPECT_NEAR(m[6], 1, 1e-6f) << "the model's +Y axis lies along +Z";
    EXPECT_NEAR(scene.draws[0].world_bounds.min.y, -0.5f, 1e-6f);
    expect_box(scene.draws[0].world_bounds, box(-0.4f, -0.5f, 0, 0.4f, 0.3f, 0.2f), "lying flat");
    EXPECT_TRUE(scene.colliders.empty()) << "colliders off";
}

TEST(PlaceModel, YawTurnsAboutTheVertical) {
    Scene scene = scene_with_model("bar", {box(0, 0, -0.1f, 2, 1, 0.1f)});
    place_model(scene, "bar", {0, 0, 0}, 90, 0, true);
    // A yaw of 90 sends +X to -Z, so the bar from x 0 to 2 now lies from z -2 to 0.
    expect_box(scene.draws[0].world_bounds, box(-0.1f, 0, -2, 0.1f, 1, 0), "+X turns onto -Z");
}

TEST(PlaceModel, OnlyPropsTallerThanThirtyCentimetresBlock) {
    struct Case {
        const char* name;
        float height;
        bool colliders;
        std::size_t expected;
    };
    // A collider needs a height strictly above 0.3, and only with colliders on; the draw is added
    // in every case.
    const Case cases[] = {
        {"0.3 m", 0.3f, true, 0}, {"0.31 m", 0.31f, true, 1}, {"tall without colliders", 2.0f, false, 0}};
    for (const Case& c : cases) {
        Scene scene = scene_with_model("prop", {box(0, 0, 0, 1, c.height, 1)});
        place_model(scene, "prop", {0, 0, 0}, 0, 0, c.colliders);
        EXPECT_EQ(scene.draws.size(), 1u) << c.name;
        EXPECT_EQ(scene.colliders.size(), c.expected) << c.name;
    }
}

TEST(PlaceModel, AMissingOrEmptyModelAddsNothing) {
    Scene scene = scene_with_model("empty", {});
    place_model(scene, "empty", {0, 0, 0}, 0, 0, true);
    place_model(scene, "missing", {0, 0, 0}, 0, 0, true);
    EXPECT_TRUE(scene.draws.empty());
    EXPECT_TRUE(scene.colliders.empty());
}

TEST(InstanceModel, UsesTheMatrixUnchanged) {
    const Scene scene = scene_with_model("box", {box(-1, -1, -1, 1, 1, 1)});
    const Mat4 matrix = translated(IDENTITY_MAT4, 3, 4, 5);
    std::vector<SceneDraw> draws;
    // Unlike place_model there is no lift: the box from -1 to 1 moved by (3, 4, 5) keeps its
    // bottom at y 3.
    instance_model(scene, "box", matrix, draws);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].transform, matrix) << "no lifting";
    expect_box(draws[0].world_bounds, box(2, 3, 4, 4, 5, 6), "world bounds");
    instance_model(scene, "failed_to_load", matrix, draws);
    EXPECT_EQ(draws.size(), 1u);
}

TEST(InstancePieceMesh, ShadeGhostAndMissingKeys) {
    Scene scene;
    scene.ghost_material = 42;
    scene.piece_meshes[PieceMeshKey{PieceKind::wall, PieceMaterial::wood}] = {
        PieceMesh{100, 36, 24, 5, box(-1.125f, 0, -0.125f, 1.125f, 3, 0.125f)}};
    const Mat4 matrix = translated(IDENTITY_MAT4, 1, 3, 1);
    const Rgba ghost{0.2f, 1.0f, 0.2f, 0.4f};
    struct Case {
        const char* name;
        float shade;
        std::optional<Rgba> ghost;
        bool tinted;
        Rgba tint;
        std::uint32_t material;
        std::uint8_t no_shadow;
    };
    // Shade 0.9985 tints grey with alpha 1, while 0.999 and 1.0 stay untinted. A ghost colour
    // overrides the shade and brings the scene's ghost material 42 and no shadow.
    const Case cases[] = {
        {"worn piece is darkened", 0.9985f, std::nullopt, true, {0.9985f, 0.9985f, 0.9985f, 1.0f}, 5, 0},
        {"shade 0.999 is left untinted", 0.999f, std::nullopt, false, {}, 5, 0},
        {"full shade", 1.0f, std::nullopt, false, {}, 5, 0},
        {"ghost", 0.5f, ghost, true, ghost, 42, 1},
    };
    for (const Case& c : cases) {
        std::vector<SceneDraw> draws;
        instance_piece_mesh(scene, PieceKind::wall, PieceMaterial::wood, matrix, c.shade, c.ghost, draws);
        ASSERT_EQ(draws.size(), 1u) << c.name;
        const SceneDraw& d = draws[0];
        EXPECT_EQ(d.flags == DRAW_USE_TINT, c.tinted) << c.name;
        EXPECT_EQ(d.tint, c.tint) << c.name;
        EXPECT_EQ(d.material, c.material) << c.name;
        EXPECT_EQ(d.no_shadow, c.no_shadow) << c.name;
        EXPECT_EQ(d.first_index, 100u);
        EXPECT_EQ(d.base_vertex, 24u);
        // The wall box moved by (1, 3, 1) spans x -0.125 to 2.125, y 3 to 6 and z 0.875 to 1.125.
        expect_box(d.world_bounds, box(-0.125f, 3, 0.875f, 2.125f, 6, 1.125f), c.name);
    }
    std::vector<SceneDraw> draws;
    // A key missing from piece_meshes adds no draw.
    instance_piece_mesh(scene, PieceKind::kiln, PieceMaterial::wood, matrix, 1.0f, std::nullopt, draws);
    EXPECT_TRUE(draws.empty()) << "a key the scene lacks";
}

}  // namespace
}  // namespace ilvo
