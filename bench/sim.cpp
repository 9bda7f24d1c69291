// Cost of the movement step and the collision queries on a world as dense
// as the generated city: about 150 buildings of wall boxes and heaps, stone
// clusters, clay mounds, and a few hundred building pieces on plots.

#include "scene/random.h"
#include "scene/scene.h"
#include "sim/collision.h"
#include "sim/movement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace ilvo;

constexpr int BUILDINGS = 150;

// Stays inside the ring of buildings, away from the city square.
float ring_coordinate(Lcg& rng) {
    const float r = rng.next_f32();
    const float side = rng.next_f32();
    const float v = r * 360.0f + 400.0f;
    return side < 0.5f ? -v : v;
}

Scene dense_scene() {
    Scene scene;
    Lcg rng = Lcg::from_seed(77);
    for (int b = 0; b < BUILDINGS; ++b) {
        const float x0 = ring_coordinate(rng);
        const float z0 = ring_coordinate(rng);
        // Four walls broken into two runs each, a heap at every wall foot and inside.
        for (int run = 0; run < 2; ++run) {
            const float a = static_cast<float>(run) * 7.0f;
            scene.colliders.push_back(Aabb{{x0 + a, 0.0f, z0}, {x0 + a + 5.0f, 2.0f, z0 + 0.4f}});
            scene.colliders.push_back(Aabb{{x0 + a, 0.0f, z0 + 13.6f}, {x0 + a + 5.0f, 2.0f, z0 + 14.0f}});
            scene.colliders.push_back(Aabb{{x0, 0.0f, z0 + a}, {x0 + 0.4f, 2.0f, z0 + a + 5.0f}});
            scene.colliders.push_back(Aabb{{x0 + 13.6f, 0.0f, z0 + a}, {x0 + 14.0f, 2.0f, z0 + a + 5.0f}});
        }
        for (int m = 0; m < 7; ++m) {
            const float mx = x0 + rng.next_f32() * 14.0f;
            const float mz = z0 + rng.next_f32() * 14.0f;
            scene.mounds.push_back(Mound{mx, mz, 1.4f + rng.next_f32() * 1.4f, 0.5f + rng.next_f32() * 0.9f,
                                         b * 31 + m, MoundKind::rubble});
        }
    }
    for (int k = 0; k < 80; ++k) {
        const float x = ring_coordinate(rng);
        const float z = ring_coordinate(rng);
        scene.colliders.push_back(Aabb{{x - 1.2f, 0.0f, z - 1.2f}, {x + 1.2f, 1.0f, z + 1.2f}});
        scene.mounds.push_back(Mound{ring_coordinate(rng), ring_coordinate(rng), 2.5f, 0.5f, 20000 + k, MoundKind::clay});
    }
    return scene;
}

CollisionWorld dense_world() {
    CollisionWorld world = build_collision_world(dense_scene());
    // A few hundred pieces on the plots: floors with their surface, walls around them.
    std::uint32_t id = 1;
    for (int p = 0; p < 20; ++p) {
        const float px = -370.0f + 50.0f * static_cast<float>(p % 15) + 10.0f;
        const float pz = -370.0f + 50.0f * static_cast<float>(p / 15) + 10.0f;
        for (int i = 0; i < 16; ++i) {
            const float x = px + 2.0f * static_cast<float>(i % 4);
            const float z = pz + 2.0f * static_cast<float>(i / 4);
            add_piece_colliders(world, id++, {}, {FlatSurface{0.2f, x - 1.0f, z - 1.0f, x + 1.0f, z + 1.0f}});
            add_piece_colliders(world, id++, {Aabb{{x - 1.0f, 0.0f, z - 1.125f}, {x + 1.0f, 3.0f, z - 0.875f}}}, {});
        }
    }
    return world;
}

const CollisionWorld& shared_world() {
    static const CollisionWorld world = dense_world();
    return world;
}

// Query points spread over the buildings' ring, where the cells are fullest.
std::vector<float> query_points(int count) {
    Lcg rng = Lcg::from_seed(5);
    std::vector<float> points;
    points.reserve(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count * 2; ++i) points.push_back(ring_coordinate(rng));
    return points;
}

void BM_BuildCollisionWorld(benchmark::State& state) {
    const Scene scene = dense_scene();
    for (auto _ : state) benchmark::DoNotOptimize(build_collision_world(scene));
}
BENCHMARK(BM_BuildCollisionWorld)->Unit(benchmark::kMillisecond);

void BM_BodyBlocked(benchmark::State& state) {
    const CollisionWorld& world = shared_world();
    const std::vector<float> points = query_points(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(body_blocked(world, points[i], points[i + 1], 0.35f, 1.8f));
        i = (i + 2) % points.size();
    }
}
BENCHMARK(BM_BodyBlocked);

void BM_StaticGroundHeight(benchmark::State& state) {
    const CollisionWorld& world = shared_world();
    const std::vector<float> points = query_points(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(static_ground_height(world, points[i], points[i + 1]));
        i = (i + 2) % points.size();
    }
}
BENCHMARK(BM_StaticGroundHeight);

void BM_GroundHeightOnPieces(benchmark::State& state) {
    const CollisionWorld& world = shared_world();
    float x = -360.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ground_height(world, x, -360.0f + 3.0f, 0.0f));
        x = x > -352.0f ? -360.0f : x + 0.37f;
    }
}
BENCHMARK(BM_GroundHeightOnPieces);

void BM_StepMovement(benchmark::State& state) {
    const CollisionWorld& world = shared_world();
    MoveState body{450.0f, 1.7f, 450.0f, 0.0f};
    std::uint32_t i = 0;
    for (auto _ : state) {
        const InputCommand command{static_cast<std::uint8_t>(BUTTON_FORWARD | ((i / 300) % 2 ? BUTTON_SPRINT : 0)),
                                   static_cast<std::uint16_t>(i * 37), 0};
        body = step_movement(body, command, world);
        benchmark::DoNotOptimize(body);
        ++i;
    }
}
BENCHMARK(BM_StepMovement);

void BM_FindSpawnPoint(benchmark::State& state) {
    const CollisionWorld& world = shared_world();
    const std::vector<float> points = query_points(256);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_spawn_point(world, points[i], points[i + 1]));
        i = (i + 2) % points.size();
    }
}
BENCHMARK(BM_FindSpawnPoint);

}  // namespace
