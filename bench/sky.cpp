// The sky bake of the renderer's start-up, whole and by stage. The target
// is 150 ms for the whole bake on 8 cores.

#include <benchmark/benchmark.h>

#include <optional>

#include "atmosphere/sky_bake.h"
#include "atmosphere/sky_maps.h"
#include "atmosphere/sky_prefilter.h"
#include "atmosphere/sky_sampling.h"
#include "common/processors.h"

namespace {

using namespace ilvo;

void BM_SkyBake(benchmark::State& state) {
    const std::optional<unsigned> processors = available_processors();
    for (auto _ : state) {
        const SkyBake bake = bake_sky(GAME_SKY, GAME_SKY_WIDTH, processors);
        benchmark::DoNotOptimize(bake.levels.data());
    }
    state.counters["threads"] = processors.value_or(0);
}
BENCHMARK(BM_SkyBake)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The tables and the sun scale, on the calling thread.
void BM_SkyTables(benchmark::State& state) {
    for (auto _ : state) {
        const SkyModel model = make_sky_model(GAME_SKY);
        benchmark::DoNotOptimize(model.sun_scale);
    }
}
BENCHMARK(BM_SkyTables)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level 0: 512 x 256 view rays.
void BM_SkyLevelZero(benchmark::State& state) {
    const SkyModel model = make_sky_model(GAME_SKY);
    const Rgb ground{0.1f, 0.1f, 0.1f};
    const std::optional<unsigned> processors = available_processors();
    for (auto _ : state) {
        const SkyLevel level = parallel_sky_rows(
            GAME_SKY_WIDTH, GAME_SKY_WIDTH / 2,
            [&model, ground, memo = ViewRayMemo{}](Vec3 d) mutable { return sky_with_ground(model, ground, d, memo); },
            processors);
        benchmark::DoNotOptimize(level.texels.data());
    }
}
BENCHMARK(BM_SkyLevelZero)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level 2, the costliest prefilter: every texel of the 128 x 64 reduction
// against every other.
void BM_SkyPrefilterLevelTwo(benchmark::State& state) {
    const SkyModel model = make_sky_model(GAME_SKY);
    const std::optional<unsigned> processors = available_processors();
    const SkyLevel source = parallel_sky_rows(
        GAME_SKY_WIDTH / 4, GAME_SKY_WIDTH / 8,
        [&model, memo = ViewRayMemo{}](Vec3 d) mutable { return sample_sky(model, d, memo); }, processors);
    const float power = sky_prefilter_power(GAME_SKY_WIDTH, 2);
    for (auto _ : state) {
        const SkyLevel level = prefilter_sky_level(source, source.width, source.height, power, processors);
        benchmark::DoNotOptimize(level.texels.data());
    }
}
BENCHMARK(BM_SkyPrefilterLevelTwo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
