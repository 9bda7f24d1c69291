/*
 * Tests how mounds become geometry and navigation spots. debris_count sizes a rubble heap from its
 * radius and height. build_mound_meshes appends a ring mesh per mound and, for rubble heaps,
 * debris boxes split between concrete and brick draws. add_rubble_spots turns the heaps into
 * debris-heap spots. Expected sizes are tied to MOUND_MESH_VERTICES, MOUND_MESH_INDICES,
 * BOX_INDICES and BOX_VERTICES, so the tests follow those constants.
 */
#include "scene/rubble.h"

#include "scene/mesh_builder.h"
#include "scene/mound.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ilvo {
namespace {

// The count depends on both radius and height. Radius 2 with height 1 gives 160 boxes, the figure
// the mesh test below relies on.
TEST(DebrisCount, FromRadiusAndHeight) {
    struct Case {
        const char* name;
        float radius;
        float height;
        int count;
    };
    const Case cases[] = {
        {"radius 2, height 1", 2.0f, 1.0f, 160},
        {"smallest wall-foot heap", 1.4f, 0.5f, 82},
        {"radius 3, height 1.6", 3.0f, 1.6f, 328},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(debris_count(Mound{0.0f, 0.0f, c.radius, c.height, 1, MoundKind::rubble}), c.count) << c.name;
    }
}

// Each material gets its own id, so a draw's material shows which part of a mound it renders.
CityMaterials distinct_materials() {
    CityMaterials m;
    m.rubble = 8;
    m.concrete_debris = 7;
    m.broken_brick = 6;
    m.brown_mud = 11;
    return m;
}

// The clay mound adds only its surface draw (brown_mud, 11). The heap adds its surface (rubble,
// 8), then concrete (7) and brick (6) debris draws, in that order. The second surface starts at
// base_vertex MOUND_MESH_VERTICES, right after the first mound's vertices.
TEST(BuildMoundMeshes, ClayMoundOneDrawRubbleHeapThree) {
    const Mound clay{-700.0f, 20.0f, 2.5f, 0.5f, 20003, MoundKind::clay};
    const Mound heap{480.0f, 500.0f, 2.0f, 1.0f, 4242, MoundKind::rubble};
    Scene scene;
    build_mound_meshes(scene, {clay, heap}, distinct_materials());
    ASSERT_EQ(scene.draws.size(), 4u);
    EXPECT_EQ(scene.draws[0].material, 11u);
    EXPECT_EQ(scene.draws[1].material, 8u);
    EXPECT_EQ(scene.draws[2].material, 7u);
    EXPECT_EQ(scene.draws[3].material, 6u);
    for (const int d : {0, 1}) {
        EXPECT_EQ(scene.draws[static_cast<std::size_t>(d)].index_count, static_cast<std::uint32_t>(MOUND_MESH_INDICES));
    }
    EXPECT_EQ(scene.draws[1].base_vertex, static_cast<std::uint32_t>(MOUND_MESH_VERTICES));
    // 160 debris boxes split between concrete and brick, brick taking about 45 %.
    const std::uint32_t concrete = scene.draws[2].index_count / BOX_INDICES;
    const std::uint32_t brick = scene.draws[3].index_count / BOX_INDICES;
    EXPECT_EQ(concrete + brick, 160u);
    EXPECT_GT(brick, 40u);
    EXPECT_GT(concrete, 60u);
    // Each of the 160 boxes brings its own BOX_VERTICES vertices, appended after both mound
    // meshes.
    EXPECT_EQ(scene.vertices.size(), 2u * MOUND_MESH_VERTICES + 160u * BOX_VERTICES);
}

// Vertex 0 is the apex at the centre, with uv = position / 1.8 for rubble. Rings of 20 vertices
// follow, so vertex 181 opens the tenth ring. That ring lies exactly at the radius, 0.03 below
// ground.
TEST(BuildMoundMeshes, RingsFromTheCentreToASunkenRim) {
    const Mound heap{480.0f, 500.0f, 2.0f, 1.0f, 4242, MoundKind::rubble};
    Scene scene;
    build_mound_meshes(scene, {heap}, distinct_materials());
    const SceneVertex& centre = scene.vertices[0];
    EXPECT_EQ(centre.position.x, 480.0f);
    EXPECT_EQ(centre.position.y, mound_height(heap, 480.0f, 500.0f));
    EXPECT_EQ(centre.uv.x, 480.0f / 1.8f);
    for (int j = 0; j < 20; ++j) {
        const SceneVertex& rim = scene.vertices[static_cast<std::size_t>(181 + j)];
        EXPECT_EQ(rim.position.y, -0.03f);
        EXPECT_NEAR(std::hypot(rim.position.x - 480.0f, rim.position.z - 500.0f), 2.0f, 1e-4f);
    }
    // First ring on the surface, normals of unit length and pointing up.
    const SceneVertex& ring = scene.vertices[1];
    EXPECT_EQ(ring.position.y, mound_height(heap, ring.position.x, ring.position.z));
    for (int v = 0; v < MOUND_MESH_VERTICES; ++v) {
        const Vec3 n = scene.vertices[static_cast<std::size_t>(v)].normal;
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-5f);
        EXPECT_GT(n.y, 0.0f);
    }
    // The fan first: (0, 2, 1).
    EXPECT_EQ(scene.indices[0], 0u);
    EXPECT_EQ(scene.indices[1], 2u);
    EXPECT_EQ(scene.indices[2], 1u);
}

// Clay uses a 2 m texture scale: x -700 and z 20 give uv (-350, 10), where rubble would divide by
// 1.8.
TEST(BuildMoundMeshes, ClayTakesItsOwnTextureScale) {
    const Mound clay{-700.0f, 20.0f, 2.5f, 0.5f, 20003, MoundKind::clay};
    Scene scene;
    build_mound_meshes(scene, {clay}, distinct_materials());
    EXPECT_EQ(scene.vertices[0].uv.x, -350.0f);
    EXPECT_EQ(scene.vertices[0].uv.y, 10.0f);
}

// The clay mound is skipped and the heaps keep their input order. The last two heaps differ only
// in x and seed, yet they get danger 0 and 1. The spot's size takes the heap height.
TEST(AddRubbleSpots, OnlyHeapsInMoundOrder) {
    const std::vector<Mound> mounds{
        {480.0f, 500.0f, 2.0f, 1.0f, 1, MoundKind::rubble},
        {-700.0f, 20.0f, 2.5f, 0.5f, 20003, MoundKind::clay},
        {-610.0f, 10.0f, 1.5f, 0.7f, 2, MoundKind::rubble},
        {-630.0f, 10.0f, 1.5f, 0.7f, 3, MoundKind::rubble},
    };
    std::vector<NodeSpot> spots;
    add_rubble_spots(spots, mounds);
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_EQ(spots[0].x, 480.0f);
    EXPECT_EQ(spots[0].radius, 2.0f);
    EXPECT_EQ(spots[0].size, 1.0f);
    EXPECT_EQ(spots[0].kind, NodeKind::debris_heap);
    EXPECT_EQ(spots[0].danger, 0);
    EXPECT_EQ(spots[1].x, -610.0f);
    EXPECT_EQ(spots[1].danger, 0);
    EXPECT_EQ(spots[2].danger, 1);
}

}  // namespace
}  // namespace ilvo
