// The scene upload of the client's start-up on the city the build
// generates, whole and by stage: the geometry buffers, the texture decoding
// alone, and the textures' decode-and-upload. The target is 1.5 s for the
// whole upload on 8 cores. It needs a device and a window; on lavapipe:
//   VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
//     xvfb-run -a -s "-screen 0 1920x1080x24" ./build/bench/bench_scene_upload

#include <benchmark/benchmark.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <optional>

#include "common/console.h"
#include "common/processors.h"
#include "renderer/scene_gpu.h"
#include "renderer/texture_decode.h"
#include "renderer/texture_upload.h"
#include "scene/assembly.h"
#include "vk_context/vk_context.h"

namespace {

using namespace ilvo;

// One window, context and generated city for the whole program.
struct Setup {
    GLFWwindow* window = nullptr;
    std::optional<VkContext> context;
    Scene city;

    Setup() {
        if (glfwInit() != GLFW_TRUE) return;
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfwCreateWindow(1920, 1080, "Ilvo World", nullptr, nullptr);
        if (window == nullptr) return;
        Result<VkContext> created = create_vk_context(window, false);
        if (created) context = *created;
        city = build_scene(ILVO_BUILT_ASSETS);
    }
    ~Setup() {
        if (context) destroy_vk_context(*context);
        if (window != nullptr) glfwDestroyWindow(window);
        glfwTerminate();
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

// A copy of the city's render lists the upload may empty.
SceneRenderData fresh_city() {
    SceneRenderData scene;
    scene.vertices = setup().city.vertices;
    scene.indices = setup().city.indices;
    scene.textures = setup().city.textures;
    scene.materials = setup().city.materials;
    return scene;
}

bool have_device(benchmark::State& state) {
    if (setup().context) return true;
    state.SkipWithError("no Vulkan device (run under xvfb-run with a Vulkan driver)");
    return false;
}

void BM_WholeSceneUpload(benchmark::State& state) {
    if (!have_device(state)) return;
    const ConsoleCapture quiet;
    for (auto _ : state) {
        state.PauseTiming();
        SceneRenderData scene = fresh_city();
        SkinnedGeometry skinned;
        state.ResumeTiming();
        Result<SceneGpu> gpu = upload_scene(*setup().context, scene, skinned, available_processors());
        state.PauseTiming();
        if (!gpu) {
            state.SkipWithError(gpu.error().c_str());
            break;
        }
        destroy_scene_gpu(*setup().context, *gpu);
        state.ResumeTiming();
    }
    state.counters["textures"] = static_cast<double>(setup().city.textures.size());
}
BENCHMARK(BM_WholeSceneUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Stage 1: vertices and indices into device-local buffers.
void BM_GeometryUpload(benchmark::State& state) {
    if (!have_device(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        SceneRenderData scene;
        scene.vertices = setup().city.vertices;
        scene.indices = setup().city.indices;
        SkinnedGeometry skinned;
        state.ResumeTiming();
        Result<SceneGpu> gpu = upload_scene(*setup().context, scene, skinned, available_processors());
        state.PauseTiming();
        if (gpu) destroy_scene_gpu(*setup().context, *gpu);
        state.ResumeTiming();
    }
    state.counters["MiB"] =
        static_cast<double>(setup().city.vertices.size() * sizeof(SceneVertex) + setup().city.indices.size() * 4) /
        (1024.0 * 1024.0);
}
BENCHMARK(BM_GeometryUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Stage 2 alone: every texture decoded, chunk by chunk, with no GPU work.
void BM_TextureDecode(benchmark::State& state) {
    const unsigned workers = texture_decode_workers(available_processors());
    const std::vector<SceneTexture>& textures = setup().city.textures;
    for (auto _ : state) {
        for (const TextureChunk& chunk : texture_chunks(static_cast<std::uint32_t>(textures.size()), workers)) {
            const std::vector<DecodedTexture> decoded =
                decode_textures_parallel(workers, chunk.first, chunk.end, textures);
            benchmark::DoNotOptimize(decoded.data());
        }
    }
    state.counters["workers"] = workers;
}
BENCHMARK(BM_TextureDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stage 2 whole: decoding, staging, copies and mip blits, one submission per chunk.
void BM_TextureUpload(benchmark::State& state) {
    if (!have_device(state)) return;
    const ConsoleCapture quiet;
    const unsigned workers = texture_decode_workers(available_processors());
    for (auto _ : state) {
        UploadedTextures textures;
        const Status uploaded = upload_textures(*setup().context, setup().city.textures, workers, textures);
        state.PauseTiming();
        destroy_uploaded_textures(*setup().context, textures);
        state.ResumeTiming();
        if (!uploaded) {
            state.SkipWithError(uploaded.error().c_str());
            break;
        }
    }
}
BENCHMARK(BM_TextureUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
