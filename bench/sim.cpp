// Cost of the movement step and the collision queries on the generated
// city (about 1300 boxes and 1100 mounds around 150 buildings), with a few
// hundred building pieces on the plots.

#include "scene/city.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "sim/collision.h"
#include "sim/movement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace ilvo;

// Builds the city from the assets directory once, on the first call, and hands every benchmark the
// same scene, so world generation stays outside the timed loops.
const Scene& city() {
    static const Scene scene = [] {
        Scene s;
        build_world(s, "assets");
        return s;
    }();
    return scene;
}

CollisionWorld dense_world() {
    // Adds 320 grid positions to the city's colliders: 20 plots of 16 each, with a floor surface
    // and a wall at each position, so 640 pieces with ids 1 to 640.
    CollisionWorld world = build_collision_world(city());
    // A few hundred pieces on the plots: floors with their surface, walls around them.
    std::uint32_t id = 1;
    for (int p = 0; p < 20; ++p) {
        // Plots sit 50 units apart. With p below 20, p % 15 and p / 15 give a first row of 15
        // plots and a second row of 5; for example, p = 16 gives px = pz = -310.
        const float px = -370.0f + 50.0f * static_cast<float>(p % 15) + 10.0f;
        const float pz = -370.0f + 50.0f * static_cast<float>(p / 15) + 10.0f;
        for (int i = 0; i < 16; ++i) {
            // Inside a plot, positions form a 4 by 4 grid with 2-unit spacing. Each floor is a 2
            // by 2 square at height 0.2 centred on (x, z). Each wall is 3 high and 0.25 thick,
            // running along the floor's -z edge from z - 1.125 to z - 0.875.
            const float x = px + 2.0f * static_cast<float>(i % 4);
            const float z = pz + 2.0f * static_cast<float>(i / 4);
            add_piece_colliders(world, id++, {}, {FlatSurface{0.2f, x - 1.0f, z - 1.0f, x + 1.0f, z + 1.0f}});
            add_piece_colliders(world, id++, {Aabb{{x - 1.0f, 0.0f, z - 1.125f}, {x + 1.0f, 3.0f, z - 0.875f}}}, {});
        }
    }
    return world;
}

const CollisionWorld& shared_world() {
    // Built on first use and then shared, so every query benchmark runs against the same dense
    // world.
    static const CollisionWorld world = dense_world();
    return world;
}

// Query points in and around the buildings and on the heaps, where the cells are fullest.
std::vector<float> query_points(int count) {
    const Scene& scene = city();
    Lcg rng = Lcg::from_seed(5);
    std::vector<float> points;
    points.reserve(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        // Footprints are used in turn and repeat once count exceeds their number. For a random
        // value r in 0..1, x = min_x - 3 + r * (width + 6), which keeps each point within 3 units
        // of the footprint.
        const Footprint& f = scene.footprints[static_cast<std::size_t>(i) % scene.footprints.size()];
        const float rx = rng.next_f32();
        const float rz = rng.next_f32();
        points.push_back(f.min_x - 3.0f + rx * ((f.max_x - f.min_x) + 6.0f));
        points.push_back(f.min_z - 3.0f + rz * ((f.max_z - f.min_z) + 6.0f));
    }
    return points;
}

void BM_BuildCollisionWorld(benchmark::State& state) {
    const Scene& scene = city();
    // Times a rebuild of the city's colliders alone, without the added pieces.
    for (auto _ : state) benchmark::DoNotOptimize(build_collision_world(scene));
}
BENCHMARK(BM_BuildCollisionWorld)->Unit(benchmark::kMillisecond);

void BM_BodyBlocked(benchmark::State& state) {
    const CollisionWorld& world = shared_world();
    const std::vector<float> points = query_points(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(body_blocked(world, points[i], points[i + 1], 0.35f, 1.8f));
        // Points hold x, z pairs and their size is even, so stepping by 2 and wrapping keeps index
        // i + 1 in range.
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
    // Plot 0 has px = pz = -360. At z = -357, the sweep starts on the first floor column, which
    // spans x from -361 to -359, and runs across all four columns.
    float x = -360.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ground_height(world, x, -360.0f + 3.0f, 0.0f));
        // In 0.37 steps, x passes -352 just beyond the last floor's edge at -353 and then resets.
        x = x > -352.0f ? -360.0f : x + 0.37f;
    }
}
BENCHMARK(BM_GroundHeightOnPieces);

void BM_StepMovement(benchmark::State& state) {
    const CollisionWorld& world = shared_world();
    // Starts at the first building and wanders through its neighbourhood.
    const Footprint& first = city().footprints.front();
    // Starts 2 units outside the first footprint's minimum corner.
    MoveState body{first.min_x - 2.0f, 1.7f, first.min_z - 2.0f, 0.0f};
    std::uint32_t i = 0;
    for (auto _ : state) {
        // Forward is pressed on every step, and sprint switches on and off every 300 steps. The
        // second field grows by 37 each step and wraps as a 16-bit value.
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
    // Uses 256 points, a quarter of the other query benchmarks, cycled in the same x, z pairs.
    const std::vector<float> points = query_points(256);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(find_spawn_point(world, points[i], points[i + 1]));
        i = (i + 2) % points.size();
    }
}
BENCHMARK(BM_FindSpawnPoint);

}  // namespace
