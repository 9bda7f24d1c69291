// Time of assembling the whole scene from the generated assets (the city,
// piece meshes, prop models and street furniture) as the client does at
// start, and of the server's variant, which also builds its collision world
// and then drops the render data.

#include "scene/assembly.h"
#include "common/console.h"
#include "scene/scene.h"
#include "sim/collision.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BuildScene(benchmark::State& state) {
    std::size_t draws = 0;
    for (auto _ : state) {
        const ilvo::ConsoleCapture quiet;
        const ilvo::Scene scene = ilvo::build_scene(ILVO_BUILT_ASSETS);
        draws = scene.draws.size();
        benchmark::DoNotOptimize(scene.vertices.data());
    }
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BuildSceneServer(benchmark::State& state) {
    std::size_t colliders = 0;
    for (auto _ : state) {
        const ilvo::ConsoleCapture quiet;
        ilvo::Scene scene = ilvo::build_scene(ILVO_BUILT_ASSETS);
        const ilvo::CollisionWorld world = ilvo::build_collision_world(scene);
        ilvo::strip_render_data(scene);
        colliders = world.statics().boxes.size();
        benchmark::DoNotOptimize(scene.node_spots.data());
    }
    state.counters["colliders"] = static_cast<double>(colliders);
}
BENCHMARK(BM_BuildSceneServer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
