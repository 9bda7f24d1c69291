/*
 * Checks what build_outskirts adds to the shared city() scene. It adds 80 clay and 80 stone
 * deposit spots, one clay mound per clay spot after the rubble heaps, and one collider per stone
 * spot after the wall-run colliders. Clay mounds must also keep their spacing rules. A scene
 * already full of spots gets nothing.
 */
#include "scene/outskirts.h"

#include "city_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ilvo {
namespace {

using test::city;

// These are the entries the city holds before the outskirts; the clay mounds and stone colliders
// start at these indices.
constexpr std::size_t RUBBLE_HEAPS = 1010;
constexpr std::size_t WALL_RUNS = 1232;

std::vector<NodeSpot> spots_of(NodeKind kind) {
    std::vector<NodeSpot> spots;
    for (const NodeSpot& s : city().node_spots) {
        if (s.kind == kind) spots.push_back(s);
    }
    return spots;
}

int in_danger(const std::vector<NodeSpot>& spots) {
    int n = 0;
    for (const NodeSpot& s : spots) n += s.danger;
    return n;
}

TEST(Outskirts, EveryAttemptSucceeds) {
    const std::vector<NodeSpot> clay = spots_of(NodeKind::clay_deposit);
    const std::vector<NodeSpot> stone = spots_of(NodeKind::stone_deposit);
    EXPECT_EQ(clay.size(), 80u);
    EXPECT_EQ(stone.size(), 80u);
    EXPECT_EQ(in_danger(clay), 34);
    EXPECT_EQ(in_danger(stone), 31);
}

TEST(Outskirts, ClaySpotsAreTheClayMounds) {
    const Scene& scene = city();
    const std::vector<NodeSpot> clay = spots_of(NodeKind::clay_deposit);
    // Clay mounds follow the rubble heaps in the same order as the clay spots.
    ASSERT_EQ(scene.mounds.size(), RUBBLE_HEAPS + clay.size());
    for (std::size_t i = 0; i < clay.size(); ++i) {
        const Mound& m = scene.mounds[RUBBLE_HEAPS + i];
        EXPECT_EQ(m.kind, MoundKind::clay);
        EXPECT_EQ(m.x, clay[i].x);
        EXPECT_EQ(m.z, clay[i].z);
        EXPECT_EQ(m.radius, clay[i].radius);
        EXPECT_EQ(m.height, clay[i].size);
        EXPECT_GE(m.radius, 2.0f);
        EXPECT_LT(m.radius, 3.2f);
    }
}

TEST(Outskirts, DepositsKeepTheirDistances) {
    const Scene& scene = city();
    for (const Mound& m : scene.mounds) {
        if (m.kind != MoundKind::clay) continue;
        // With clearance c = radius + 3, each clay mound lies at least 375 + c from the centre
        // along X or Z. It also lies outside every footprint grown by c, and more than 3 m edge to
        // edge from every rubble heap.
        const float c = m.radius + 3.0f;
        EXPECT_TRUE(std::fabs(m.x) >= c + 375.0f || std::fabs(m.z) >= c + 375.0f);
        for (const Footprint& f : scene.footprints) {
            EXPECT_FALSE(m.x > f.min_x - c && m.x < f.max_x + c && m.z > f.min_z - c && m.z < f.max_z + c);
        }
        for (const Mound& heap : scene.mounds) {
            if (heap.kind != MoundKind::rubble) continue;
            const float edge_to_edge = std::hypot(m.x - heap.x, m.z - heap.z) - m.radius - heap.radius;
            EXPECT_GT(edge_to_edge, 3.0f - 1e-3f);
        }
    }
}

TEST(Outskirts, StoneClusterCollidersSpanTheirRadius) {
    const Scene& scene = city();
    const std::vector<NodeSpot> stone = spots_of(NodeKind::stone_deposit);
    ASSERT_EQ(scene.colliders.size(), WALL_RUNS + stone.size());
    for (std::size_t i = 0; i < stone.size(); ++i) {
        const Aabb& box = scene.colliders[WALL_RUNS + i];
        const NodeSpot& s = stone[i];
        // A stone collider is 1.2 times the spot radius wide on X and Z, and rises from 0 to the
        // spot's size.
        EXPECT_NEAR(box.max.x - box.min.x, 1.2f * s.radius, 1e-4f);
        EXPECT_NEAR(box.max.z - box.min.z, 1.2f * s.radius, 1e-4f);
        EXPECT_EQ(box.min.y, 0.0f);
        EXPECT_EQ(box.max.y, s.size) << "as high as the cluster";
        EXPECT_GE(s.radius, 1.4f);
        EXPECT_LE(s.radius, 2.4f);
    }
}

TEST(Outskirts, NodeSpotsAlreadyInTheSceneAreAvoided) {
    // On a scene that already holds spots everywhere off the square, no site is free.
    Scene scene;
    // Spots every 8 m across ±760 on both axes, each of radius 2, leave no free site. Nothing is
    // returned, and the scene gains no mound, collider or draw.
    for (float x = -760.0f; x <= 760.0f; x += 8.0f) {
        for (float z = -760.0f; z <= 760.0f; z += 8.0f) {
            scene.node_spots.push_back(NodeSpot{x, z, 2.0f, 1.0f, NodeKind::tree, 0});
        }
    }
    std::vector<Mound> mounds;
    const std::vector<NodeSpot> spots = build_outskirts(scene, mounds, CityMaterials{});
    EXPECT_TRUE(spots.empty());
    EXPECT_TRUE(mounds.empty());
    EXPECT_TRUE(scene.colliders.empty());
    EXPECT_TRUE(scene.draws.empty());
}

}  // namespace
}  // namespace ilvo
