/*
 * Checks the MeshBuilder helpers and the two ways of moving geometry into a Scene. mesh_add_quad
 * and mesh_add_box append vertices and indices numbered from the builder's vertex count, and
 * push_mesh_draw copies a builder into the scene as one draw and empties it. claim_draw_region
 * reserves room in the scene up front, region_add_box writes boxes into it and close_draw_region
 * turns it into a draw. That route must match the builder route byte for byte.
 */
#include "scene/mesh_builder.h"

#include "scene/materials.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ilvo {
namespace {

using Indices = std::vector<std::uint32_t>;

// The comparison is exact, so positions are expected to be copied without any arithmetic.
bool same_position(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(MeshAddQuad, WindingFollowsTheNormal) {
    struct Case {
        const char* name;
        Vec3 p1, p2, p3;
        Indices expected;
    };
    // p0 is the origin; the normal is +Y.
    const Case cases[] = {
        {"counter-clockwise seen from above", {0, 0, -1}, {-1, 0, -1}, {-1, 0, 0}, {0, 1, 2, 0, 2, 3}},
        {"clockwise seen from above", {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 2, 1, 0, 3, 2}},
        {"degenerate, all on a line", {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 2, 0, 2, 3}},
    };
    // The corners stay in order p0 to p3; only the indices change. Corners running clockwise about
    // the normal are wound 0, 2, 1 and 0, 3, 2 so both triangles still face it. Collinear corners
    // keep the first order.
    for (const Case& c : cases) {
        MeshBuilder builder;
        mesh_add_quad(builder, {0, 0, 0}, c.p1, c.p2, c.p3, {}, {}, {}, {}, {0, 1, 0});
        EXPECT_EQ(builder.indices, c.expected) << c.name;
        ASSERT_EQ(builder.vertices.size(), 4u);
        EXPECT_TRUE(same_position(builder.vertices[2].position, c.p2)) << c.name;
    }
}

TEST(MeshAddQuad, IndicesCountFromTheBuildersFirstVertex) {
    MeshBuilder builder;
    mesh_add_quad(builder, {0, 0, 0}, {0, 0, -1}, {-1, 0, -1}, {-1, 0, 0}, {}, {}, {}, {}, {0, 1, 0});
    mesh_add_quad(builder, {0, 0, 0}, {0, 0, -1}, {-1, 0, -1}, {-1, 0, 0}, {}, {}, {}, {}, {0, 1, 0});
    // The second quad's indices start at 4, the vertex count when it was added.
    EXPECT_EQ(builder.indices, (Indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST(MeshAddBox, FacesCornersAndTextureCoordinates) {
    MeshBuilder builder;
    // {1, 2, 3} are half extents, and with Mat3{} the box stays on the world axes, its corners at
    // ±1, ±2, ±3. Each of the six faces has its own 4 vertices and 6 indices, giving 24 and 36.
    mesh_add_box(builder, {0, 0, 0}, {1, 2, 3}, Mat3{}, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(builder.vertices.size(), 24u);
    ASSERT_EQ(builder.indices.size(), 36u);
    const Vec3 corners[4] = {{-1, -2, -3}, {-1, 2, -3}, {-1, 2, 3}, {-1, -2, 3}};
    // With these arguments, the -X face's texture coordinates are the corner's Y and Z, so (-1,
    // -2, -3) maps to (-2, -3).
    const Vec2 uvs[4] = {{-2, -3}, {2, -3}, {2, 3}, {-2, 3}};
    for (int i = 0; i < 4; ++i) {
        const SceneVertex& v = builder.vertices[static_cast<std::size_t>(i)];
        EXPECT_TRUE(same_position(v.position, corners[i])) << i;
        EXPECT_EQ(v.uv.x, uvs[i].x) << i;
        EXPECT_EQ(v.uv.y, uvs[i].y) << i;
        EXPECT_EQ(v.normal.x, -1.0f);
    }
    // The faces come in the order -a0, +a0, -a1, +a1, -a2, +a2.
    const float normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = builder.vertices[static_cast<std::size_t>(f) * 4].normal;
        EXPECT_EQ(n.x, normals[f][0]) << f;
        EXPECT_EQ(n.y, normals[f][1]) << f;
        EXPECT_EQ(n.z, normals[f][2]) << f;
    }
}

TEST(PushMeshDraw, EmptyBuilderAddsNothing) {
    Scene scene;
    MeshBuilder empty;
    // An empty builder adds no draw and touches neither the vertex nor the index array.
    push_mesh_draw(scene, empty, 3);
    EXPECT_TRUE(scene.draws.empty());
    EXPECT_TRUE(scene.vertices.empty());
    EXPECT_TRUE(scene.indices.empty());
}

TEST(PushMeshDraw, ConsecutiveDrawsFollowEachOther) {
    Scene scene;
    MeshBuilder first;
    MeshBuilder empty;
    MeshBuilder second;
    mesh_add_box(first, {5, 1, 5}, {1, 1, 1}, Mat3{}, 1.0f, 0.0f, 0.0f);
    mesh_add_quad(second, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {}, {}, {}, {}, {0, 1, 0});
    push_mesh_draw(scene, first, 2);
    // The empty push in between adds no draw, so material 9 never appears and the quad starts
    // right after the box's 36 indices and 24 vertices.
    push_mesh_draw(scene, empty, 9);
    push_mesh_draw(scene, second, 4);
    ASSERT_EQ(scene.draws.size(), 2u);
    const SceneDraw& a = scene.draws[0];
    const SceneDraw& b = scene.draws[1];
    EXPECT_EQ(a.first_index, 0u);
    EXPECT_EQ(a.index_count, 36u);
    EXPECT_EQ(a.base_vertex, 0u);
    EXPECT_EQ(a.material, 2u);
    EXPECT_EQ(b.first_index, 36u);
    EXPECT_EQ(b.index_count, 6u);
    EXPECT_EQ(b.base_vertex, 24u);
    EXPECT_EQ(b.material, 4u);
    // Indices stay relative to each draw's base vertex.
    EXPECT_EQ(scene.indices[36], 0u);
    // The box centred at (5, 1, 5) with half size 1 spans (4, 0, 4) to (6, 2, 6); under the
    // identity transform, local and world bounds agree.
    EXPECT_TRUE(same_position(a.local_bounds.min, {4, 0, 4}));
    EXPECT_TRUE(same_position(a.world_bounds.max, {6, 2, 6}));
    EXPECT_EQ(std::memcmp(a.transform.data(), IDENTITY_MAT4.data(), sizeof(Mat4)), 0);
    EXPECT_EQ(a.flags, 0u);
    EXPECT_TRUE(first.vertices.empty() && first.indices.empty()) << "pushing empties the builder";
}

TEST(DrawRegion, InPlaceGivesWhatTheBuilderGives) {
    const Mat3 axes = rotation_y(0.7f) * rotation_x(-0.3f) * rotation_z(0.2f);
    const Vec3 centres[2] = {{3.5f, 0.25f, -8.0f}, {-2.0f, 1.0f, 4.5f}};

    Scene built;
    MeshBuilder builder;
    for (const Vec3& c : centres) mesh_add_box(builder, c, {0.3f, 0.1f, 0.2f}, axes, 2.5f, 0.4f, 0.9f);
    push_mesh_draw(built, builder, 6);

    Scene in_place;
    // The region is sized for both boxes before either is written; a region of size zero is
    // claimed as well.
    DrawRegion region = claim_draw_region(in_place, 2 * BOX_VERTICES, 2 * BOX_INDICES);
    DrawRegion none = claim_draw_region(in_place, 0, 0);
    for (const Vec3& c : centres) region_add_box(in_place, region, c, {0.3f, 0.1f, 0.2f}, axes, {2.5f, 0.4f, 0.9f});
    close_draw_region(in_place, region, 6);
    // Closing the empty region adds no draw.
    close_draw_region(in_place, none, 7);

    ASSERT_EQ(in_place.vertices.size(), built.vertices.size());
    // memcmp demands identical bits, so both routes must do the same float arithmetic in the same
    // order.
    EXPECT_EQ(std::memcmp(in_place.vertices.data(), built.vertices.data(), built.vertices.size() * sizeof(SceneVertex)),
              0);
    EXPECT_EQ(in_place.indices, built.indices);
    ASSERT_EQ(in_place.draws.size(), 1u) << "an empty region adds no draw";
    const SceneDraw& a = in_place.draws[0];
    const SceneDraw& b = built.draws[0];
    EXPECT_EQ(a.first_index, b.first_index);
    EXPECT_EQ(a.index_count, b.index_count);
    EXPECT_EQ(a.base_vertex, b.base_vertex);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(std::memcmp(&a.world_bounds, &b.world_bounds, sizeof(Aabb)), 0);
}

}  // namespace
}  // namespace ilvo
