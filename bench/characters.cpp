// The characters' costs: loading the three generated files once at start-up,
// and per frame, for one character in view, its locomotion update and its
// draws with the pose.

#include <benchmark/benchmark.h>

#include "characters/character_drawing.h"
#include "characters/character_loading.h"
#include "common/console.h"

namespace {

void BM_LoadCharacters(benchmark::State& state) {
    const ilvo::ConsoleCapture quiet;
    for (auto _ : state) {
        ilvo::Scene scene;
        ilvo::CharacterLibrary library;
        ilvo::load_characters(scene, library, ILVO_BUILT_ASSETS);
        benchmark::DoNotOptimize(library.models.size());
    }
}
BENCHMARK(BM_LoadCharacters)->Unit(benchmark::kMillisecond);

void BM_CharacterFrame(benchmark::State& state) {
    const ilvo::ConsoleCapture quiet;
    ilvo::Scene scene;
    ilvo::CharacterLibrary library;
    ilvo::load_characters(scene, library, ILVO_BUILT_ASSETS);
    if (library.models.empty()) {
        state.SkipWithError("no character loaded");
        return;
    }
    ilvo::LocomotionState locomotion;
    std::vector<ilvo::Mat4> joints;
    std::vector<ilvo::SceneDraw> draws;
    const ilvo::Appearance look{};
    for (auto _ : state) {
        joints.clear();
        draws.clear();
        ilvo::locomotion_update(library.models[0], locomotion, {0.0f, 0.0f, -3.0f}, 0.0f, 1.0f / 60.0f);
        ilvo::draw_character(library, {}, look, {0.0f, 0.0f, -5.0f}, locomotion, {0.0f, 1.7f, 0.0f}, joints, draws);
        benchmark::DoNotOptimize(draws.data());
    }
}
BENCHMARK(BM_CharacterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
