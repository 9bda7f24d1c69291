/*
 * Checks the world that the fixture builds once: list sizes, the order of node spots and mounds,
 * exact ground, plot and square vertices, that the draws tile the index list, and golden digests
 * of every list. Most tests read the shared city(), while the rebuild tests build fresh scenes and
 * compare them with it through expect_same_world. Draw positions are fixed by build order: ground
 * tiles first, then slab and kerb pairs for the plots, then the square.
 */
#include "scene/city.h"

#include "city_fixture.h"
#include "scene/zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ilvo {
namespace {

using test::city;
using test::digest;
using test::digest_bytes;

// With these, the square's draw sits at 71 + 36 = 107.
constexpr std::size_t GROUND_DRAWS = 71;
constexpr std::size_t PLOT_DRAWS = 36;

// Compares sizes, then raw memory, so it fits only element types whose bytes fully define their
// value.
bool same_bytes(const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

TEST(BuildWorld, Counts) {
    const Scene& scene = city();
    EXPECT_EQ(scene.materials.size(), 13u);
    EXPECT_EQ(scene.textures.size(), 39u);
    EXPECT_EQ(scene.footprints.size(), 150u);
    EXPECT_EQ(scene.colliders.size(), 1312u) << "1232 runs of wall and 80 stone clusters";
    EXPECT_EQ(scene.mounds.size(), 1090u);
    // ASSERT stops the test here, since the loop below indexes the list by position.
    ASSERT_EQ(scene.node_spots.size(), 1170u);
    for (std::size_t i = 0; i < scene.node_spots.size(); ++i) {
        // Three blocks: 1010 debris heaps, then 80 clay deposits (1010 to 1089), then 80 stone
        // deposits (1090 to 1169).
        const NodeKind expected = i < 1010   ? NodeKind::debris_heap
                                  : i < 1090 ? NodeKind::clay_deposit
                                             : NodeKind::stone_deposit;
        ASSERT_EQ(scene.node_spots[i].kind, expected) << i;
    }
    // About 4.9 million vertices, most of them debris.
    EXPECT_EQ(scene.vertices.size(), 4869082u);
    EXPECT_EQ(scene.indices.size(), 8217588u);
    EXPECT_EQ(scene.draws.size(), 3915u);
}

TEST(BuildWorld, MoundsAreTheHeapsOfEachBuildingThenTheClay) {
    const Scene& scene = city();
    int wall_foot = 0;
    int interior = 0;
    // The first 1010 mounds pair one to one with the 1010 debris heap spots, so spot i is checked
    // against mound i.
    for (std::size_t i = 0; i < 1010; ++i) {
        const Mound& m = scene.mounds[i];
        ASSERT_EQ(m.kind, MoundKind::rubble);
        // An interior heap's seed is id x 101; it closes its building's heaps.
        (m.seed % 101 == 0 && m.seed / 101 == interior + 1 ? interior : wall_foot) += 1;
        const NodeSpot& spot = scene.node_spots[i];
        EXPECT_EQ(spot.x, m.x);
        EXPECT_EQ(spot.radius, m.radius);
        EXPECT_EQ(spot.size, m.height);
        EXPECT_EQ(spot.danger, zone_at(m.x, m.z).kind == ZoneKind::danger ? 1 : 0);
    }
    EXPECT_EQ(interior, 150);
    // 150 interior plus 860 wall-foot heaps make the 1010.
    EXPECT_EQ(wall_foot, 860);
}

// The materials in the order they are loaded.
constexpr std::uint32_t ASPHALT = 0;
// These indices hold only for a scene built from empty; AppendsToAFilledScene shows them shifted
// by one.
constexpr std::uint32_t CONCRETE_FLOOR = 1;
constexpr std::uint32_t CONCRETE_DEBRIS = 7;
constexpr std::uint32_t DRY_GROUND = 9;
constexpr std::uint32_t DRY_GROUND_ROCKS = 10;

void expect_vertex(const Scene& scene, std::size_t draw, std::size_t vertex, Vec3 position, Vec2 uv, const char* name) {
    const SceneVertex& v = scene.vertices[scene.draws[draw].base_vertex + vertex];
    EXPECT_EQ(v.position.x, position.x) << name;
    EXPECT_EQ(v.position.y, position.y) << name;
    EXPECT_EQ(v.position.z, position.z) << name;
    EXPECT_FLOAT_EQ(v.uv.x, uv.x) << name;
    EXPECT_FLOAT_EQ(v.uv.y, uv.y) << name;
}

TEST(BuildWorld, GroundTiles) {
    const Scene& scene = city();
    std::uint32_t quads = 0;
    // Each quad is two triangles of six indices, so index_count / 6 counts tiles; 961 is 31 by 31.
    for (std::size_t d = 0; d < GROUND_DRAWS; ++d) quads += scene.draws[d].index_count / 6;
    EXPECT_EQ(quads, 961u);
    // Draws per row: rows 0-2 rocks; rows 3-7 dry ground and rocks; rows 8-22 asphalt, dry ground, rocks.
    struct Case {
        const char* name;
        std::size_t draw;
        std::uint32_t material;
        std::size_t tile;  // position of the tile within its draw
        Vec3 corner;
        Vec2 uv;
    };
    // Corners step 50 from -775, so row 15, column 15 starts at (-25, -25). Row 3 starts at draw
    // 3, each row from 3 to 7 takes two draws, and each later row three, so row 15's asphalt is
    // draw 13 + 7 × 3 = 34. Asphalt UVs are position / 5 (-25 / 5 = -5), the others position / 4.
    const Case cases[] = {
        {"row 0, column 0 is rocky", 0, DRY_GROUND_ROCKS, 0, {-775, 0, -775}, {-775.0f / 4, -775.0f / 4}},
        {"row 2, column 15 is rocky", 2, DRY_GROUND_ROCKS, 15, {-25, 0, -675}, {-25.0f / 4, -675.0f / 4}},
        {"row 3, column 3 is common land", 3, DRY_GROUND, 0, {-625, 0, -625}, {-625.0f / 4, -625.0f / 4}},
        {"row 7, column 15 is common land", 11, DRY_GROUND, 12, {-25, 0, -425}, {-25.0f / 4, -425.0f / 4}},
        {"row 8, column 15 is asphalt", 13, ASPHALT, 7, {-25, 0, -375}, {-5, -75}},
        {"row 15, column 15 is asphalt", 34, ASPHALT, 7, {-25, 0, -25}, {-5, -5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scene.draws[c.draw].material, c.material) << c.name;
        // Each tile adds four vertices, so tile t starts at vertex t × 4 from the draw's
        // base_vertex.
        expect_vertex(scene, c.draw, c.tile * 4, c.corner, c.uv, c.name);
    }
    // Vertex 2 is the far corner, 50 along both axes from (-25, -25); 25 / 5 gives UV 5.
    expect_vertex(scene, 34, 7 * 4 + 2, {25, 0, 25}, {5, 5}, "row 15, column 15 far corner");
    EXPECT_EQ(scene.draws[GROUND_DRAWS - 1].material, DRY_GROUND_ROCKS);
}

TEST(BuildWorld, PlotSlabsKerbsAndSquare) {
    const Scene& scene = city();
    for (std::size_t batch = 0; batch < PLOT_DRAWS / 2; ++batch) {
        const SceneDraw& slabs = scene.draws[GROUND_DRAWS + 2 * batch];
        const SceneDraw& kerbs = scene.draws[GROUND_DRAWS + 2 * batch + 1];
        EXPECT_EQ(slabs.material, CONCRETE_FLOOR);
        // Each slab draw holds 12 quads, so each of the 18 pairs covers 12 plots.
        EXPECT_EQ(slabs.index_count, 12u * 6u);
        EXPECT_EQ(kerbs.material, CONCRETE_DEBRIS);
        EXPECT_EQ(kerbs.index_count, 12u * 4u * 36u);
    }
    // Slabs sit 0.012 above the ground and map UV as position / 3; plot 0 spans -370 to -330.
    expect_vertex(scene, GROUND_DRAWS, 0, {-370, 0.012f, -370}, {-370.0f / 3, -370.0f / 3}, "plot 0");
    expect_vertex(scene, GROUND_DRAWS, 2, {-330, 0.012f, -330}, {-330.0f / 3, -330.0f / 3}, "plot 0 far corner");
    // Plot 90 is in batch 90 / 12 = 7, whose slab draw is 71 + 14, at tile 90 - 84 = 6, vertex 24.
    expect_vertex(scene, GROUND_DRAWS + 14, 6 * 4, {-370, 0.012f, -70}, {-370.0f / 3, -70.0f / 3}, "plot 90");
    // The kerbs rise from -0.01 to 0.11 along the inside of the plot's edge.
    const SceneDraw& kerbs = scene.draws[GROUND_DRAWS + 1];
    EXPECT_FLOAT_EQ(kerbs.world_bounds.min.y, -0.01f);
    EXPECT_FLOAT_EQ(kerbs.world_bounds.max.y, 0.11f);

    const std::size_t square = GROUND_DRAWS + PLOT_DRAWS;
    EXPECT_EQ(scene.draws[square].material, CONCRETE_FLOOR);
    EXPECT_EQ(scene.draws[square].index_count, 6u);
    // -70 / 3 gives -23.333334.
    expect_vertex(scene, square, 0, {-70, 0.012f, -70}, {-23.333334f, -23.333334f}, "square");
    expect_vertex(scene, square, 2, {70, 0.012f, 70}, {23.333334f, 23.333334f}, "square far corner");
}

TEST(BuildWorld, EveryDrawIsAWholeRangeOfTheLists) {
    const Scene& scene = city();
    std::uint64_t next_index = 0;
    for (const SceneDraw& d : scene.draws) {
        // Each draw starts where the one before ended, and the check after the loop compares the
        // total with the list size, so the draws cover the indices without gap or overlap.
        ASSERT_EQ(d.first_index, next_index) << "draws follow each other";
        // Only whole triangles.
        ASSERT_EQ(d.index_count % 3, 0u);
        ASSERT_LT(d.material, scene.materials.size());
        next_index += d.index_count;
    }
    EXPECT_EQ(next_index, scene.indices.size());
}

TEST(BuildWorld, GoldenDigests) {
    // Computed once from the finished generator: every bit of every list.
    const Scene& scene = city();
    // Any change to a generation step, to its order or to its random draws changes these values.
    EXPECT_EQ(digest(scene.node_spots), 0xDBB5A2E32D1E1B3Eull);
    EXPECT_EQ(digest(scene.mounds), 0x62E917445AAF28C1ull);
    EXPECT_EQ(digest_bytes(scene.colliders), 0x21F401418A80D684ull);
    EXPECT_EQ(digest_bytes(scene.footprints), 0x6D9D0D33DB56EDA1ull);
    EXPECT_EQ(digest_bytes(scene.vertices), 0xACD2A9AB913D7847ull);
    EXPECT_EQ(digest_bytes(scene.indices), 0xB72996833D843CE5ull);
    EXPECT_EQ(digest(scene.draws), 0x3B69C944C0D07441ull);
}

// Geometry, colliders, mounds and spots of two builds, bit for bit.
void expect_same_world(const Scene& a, const Scene& b) {
    EXPECT_TRUE(same_bytes(a.vertices, b.vertices));
    EXPECT_TRUE(same_bytes(a.indices, b.indices));
    EXPECT_TRUE(same_bytes(a.colliders, b.colliders));
    EXPECT_TRUE(same_bytes(a.footprints, b.footprints));
    // Draws, mounds and spots go through the field-by-field digests, so padding bytes in those
    // records cannot cause a mismatch.
    EXPECT_EQ(digest(a.draws), digest(b.draws));
    EXPECT_EQ(digest(a.mounds), digest(b.mounds));
    EXPECT_EQ(digest(a.node_spots), digest(b.node_spots));
    // Materials and textures are compared only by count; texture paths differ when the assets
    // directory differs.
    EXPECT_EQ(a.materials.size(), b.materials.size());
    EXPECT_EQ(a.textures.size(), b.textures.size());
}

TEST(BuildWorld, TwoBuildsAreByteEqual) {
    Scene again;
    build_world(again, "assets");
    expect_same_world(again, city());
    EXPECT_EQ(again.texture_cache, city().texture_cache);
    for (std::size_t t = 0; t < again.textures.size(); ++t) EXPECT_EQ(again.textures[t].path, city().textures[t].path);
}

TEST(BuildWorld, TheAssetsDirectoryOnlyNamesTextures) {
    // Nothing is read while generating: a directory that does not exist gives the same world.
    Scene elsewhere;
    build_world(elsewhere, "/nonexistent/assets");
    expect_same_world(elsewhere, city());
    // The path is the given directory joined with a fixed relative name, so the directory only
    // forms names.
    EXPECT_EQ(elsewhere.textures.front().path, "/nonexistent/assets/textures/asphalt_02/diff.jpg");
    EXPECT_EQ(city().materials[4].base_color, (Rgba{0.78f, 0.76f, 0.74f, 1.0f})) << "rough_plaster_broken is tinted";
}

TEST(BuildWorld, AppendsToAFilledScene) {
    // A scene that already holds a material and a spot keeps them first, and
    // the deposits keep clear of the spot.
    Scene scene;
    scene.materials.push_back(SceneMaterial{});
    // A tree spot of radius 50 at (700, 700), inside the ±760 area the buildings use.
    scene.node_spots.push_back(NodeSpot{700.0f, 700.0f, 50.0f, 1.0f, NodeKind::tree, 1});
    build_world(scene, "assets");
    EXPECT_EQ(scene.materials.size(), 14u);
    EXPECT_EQ(scene.node_spots.front().kind, NodeKind::tree);
    for (std::size_t i = 1; i < scene.node_spots.size(); ++i) {
        const NodeSpot& s = scene.node_spots[i];
        if (s.kind == NodeKind::debris_heap) continue;
        // Clay and stone deposits must keep more than 50 + their own radius + 3 from the tree;
        // debris heaps are skipped.
        EXPECT_GT(std::hypot(s.x - 700.0f, s.z - 700.0f), 50.0f + s.radius + 3.0f);
    }
    // The first ground draw is rocky, and rocks moved from 10 to 11 behind the material already in
    // the scene.
    EXPECT_EQ(scene.draws.front().material, 1u + DRY_GROUND_ROCKS);
}

}  // namespace
}  // namespace ilvo
