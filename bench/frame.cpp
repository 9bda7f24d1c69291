// One frame of the generated city at 1920 x 1080, whole and pass by pass:
// the shadow cascades, the depth pre-pass, AO, AO blur and the main pass
// (scene, sky). Each pass is submitted alone and waited for. The targets on
// 8 cores: 400 ms per frame at the start pose, 500 ms at street level, with
// the camera still and while walking. It needs a device and a window; on
// lavapipe:
//   VK_DRIVER_FILES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
//     xvfb-run -a -s "-screen 0 1920x1080x24" ./build/bench/bench_frame
// Two poses: the city's start pose looking along its yaw, and street level
// among the ruins. The shadow pass is timed as a full redraw of every
// cascade into the kept atlas and its copy into the sampled one; a still
// camera redraws none, a walking one copies each cascade's kept depth
// shifted by the texels walked, drawing the band of the kept margin a shift
// first takes from once, and the casters the kept depth lacks. On
// lavapipe the main pass's largest cost is its lighting arithmetic, about
// half of it; the 5 x 5 shadow lookups take about a sixth, the sky a tenth,
// and the anisotropic filtering of the material textures little.

#include <benchmark/benchmark.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <functional>
#include <optional>

#include "common/bulk_memory.h"
#include "common/console.h"
#include "renderer/frame_passes.h"
#include "renderer/renderer.h"
#include "scene/assembly.h"
#include "vk_context/one_shot.h"
#include "vk_context/vk_context.h"

namespace {

using namespace ilvo;

constexpr float DEGREES = 3.14159265358979f / 180.0f;

enum class Pose { start, street };

// Among the ruins south of the city, looking across a house at the city.
constexpr CameraPose STREET{{10.0f, 1.7f, 530.0f}, -35.0f * DEGREES, -3.0f * DEGREES};
// A walking player's step in one frame at 2 frames per second.
constexpr float STEP = 0.7f;

// One window, context, uploaded city and renderer for the whole program.
struct Setup {
    GLFWwindow* window = nullptr;
    std::optional<VkContext> context;
    Scene city;
    std::optional<SceneGpu> gpu;
    std::optional<Renderer> renderer;
    FrameInput input;

    Setup() {
        // As the game does at its start.
        keep_freed_memory();
        const ConsoleCapture quiet;
        if (glfwInit() != GLFW_TRUE) return;
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        window = glfwCreateWindow(1920, 1080, "Ilvo World", nullptr, nullptr);
        if (window == nullptr) return;
        Result<VkContext> created = create_vk_context(window, false);
        if (!created) return;
        context = *created;
        city = build_scene(ILVO_BUILT_ASSETS);
        SkinnedGeometry skinned;
        Result<SceneGpu> uploaded = upload_scene(*context, city, skinned, std::nullopt);
        if (!uploaded) return;
        gpu = std::move(*uploaded);
        Result<Renderer> made = create_renderer(*context, window, city, *gpu);
        if (made) renderer = std::move(*made);
    }
    CameraPose pose(Pose which) const {
        if (which == Pose::street) return STREET;
        return {{city.start_pose.x, city.start_pose.y, city.start_pose.z}, city.start_pose.yaw, -0.05f};
    }
    ~Setup() {
        if (renderer) destroy_renderer(*renderer, *context);
        if (gpu) destroy_scene_gpu(*context, *gpu);
        if (context) destroy_vk_context(*context);
        if (window != nullptr) glfwDestroyWindow(window);
        glfwTerminate();
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

// Ready to draw from `pose`; every benchmark starts with nothing kept.
bool ready(benchmark::State& state, Pose pose) {
    Setup& s = setup();
    if (!s.renderer) {
        state.SkipWithError("no renderer (run under xvfb-run with a Vulkan driver and the built assets)");
        return false;
    }
    s.input.camera = s.pose(pose);
    forget_shadows(s.renderer->shadow_cache);
    return true;
}

// The frame's data for the first frame in flight, as draw_frame prepares it.
PassRecording prepared(VkCommandBuffer commands) {
    Setup& s = setup();
    FrameResources& frame = s.renderer->frames[0];
    const DrawSource source{s.city.draws, {}, s.city.materials};
    return {commands, frame.frame_set, source, prepare_frame_data(*s.renderer, frame, source, s.input)};
}

// Times `record` submitted alone in a one-shot command buffer.
void time_pass(benchmark::State& state, Pose pose, const std::function<void(const PassRecording&)>& record) {
    if (!ready(state, pose)) return;
    const VkContext& context = *setup().context;
    for (auto _ : state) {
        Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
        if (!commands) {
            state.SkipWithError(commands.error().c_str());
            return;
        }
        record(prepared(*commands));
        if (Status done = end_one_shot_commands(context, *commands); !done) {
            state.SkipWithError(done.error().c_str());
            return;
        }
    }
    state.counters["draws"] = setup().renderer->draw_count;
}

// Triangles of the listed draws.
double triangles(const std::vector<std::uint32_t>& list) {
    const DrawSource source{setup().city.draws, {}, setup().city.materials};
    double count = 0.0;
    for (const std::uint32_t index : list) count += source.draw(index).index_count / 3.0;
    return count;
}

// Every cascade drawn afresh, as when the camera has moved.
void BM_ShadowPass(benchmark::State& state, Pose pose) {
    time_pass(state, pose, [](const PassRecording& pass) {
        record_shadow_pass(*setup().renderer, *setup().gpu, pass);
        forget_shadows(setup().renderer->shadow_cache);
    });
}
BENCHMARK_CAPTURE(BM_ShadowPass, start, Pose::start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_ShadowPass, street, Pose::street)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DepthPrepass(benchmark::State& state, Pose pose) {
    time_pass(state, pose,
              [](const PassRecording& pass) { record_depth_prepass(*setup().renderer, *setup().gpu, pass); });
}
BENCHMARK_CAPTURE(BM_DepthPrepass, start, Pose::start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_DepthPrepass, street, Pose::street)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AoPass(benchmark::State& state, Pose pose) {
    time_pass(state, pose, [](const PassRecording& pass) { record_ao_pass(*setup().renderer, pass); });
}
BENCHMARK_CAPTURE(BM_AoPass, start, Pose::start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AoBlurPass(benchmark::State& state, Pose pose) {
    time_pass(state, pose, [](const PassRecording& pass) { record_ao_blur_pass(*setup().renderer, pass); });
}
BENCHMARK_CAPTURE(BM_AoBlurPass, start, Pose::start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The main pass draws into a swapchain image, acquired for it and presented after.
void BM_MainPass(benchmark::State& state, Pose pose) {
    if (!ready(state, pose)) return;
    Setup& s = setup();
    const VkContext& context = *s.context;
    VkFenceCreateInfo fence_info{};
    fence_info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence acquired = VK_NULL_HANDLE;
    vkCreateFence(context.device, &fence_info, nullptr, &acquired);
    for (auto _ : state) {
        state.PauseTiming();
        std::uint32_t image = 0;
        vkAcquireNextImageKHR(context.device, s.renderer->swapchain.handle, UINT64_MAX, VK_NULL_HANDLE, acquired,
                              &image);
        vkWaitForFences(context.device, 1, &acquired, VK_TRUE, UINT64_MAX);
        vkResetFences(context.device, 1, &acquired);
        state.ResumeTiming();
        Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
        if (!commands) break;
        record_main_pass(*s.renderer, *s.gpu, prepared(*commands), image, {});
        const Status done = end_one_shot_commands(context, *commands);
        state.PauseTiming();
        VkPresentInfoKHR present{};
        present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        present.swapchainCount = 1;
        present.pSwapchains = &s.renderer->swapchain.handle;
        present.pImageIndices = &image;
        vkQueuePresentKHR(context.queue, &present);
        vkQueueWaitIdle(context.queue);
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError(done.error().c_str());
            break;
        }
    }
    vkDestroyFence(context.device, acquired, nullptr);
    state.counters["draws"] = s.renderer->draw_count;
}
BENCHMARK_CAPTURE(BM_MainPass, start, Pose::start)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_MainPass, street, Pose::street)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

bool draw_one_frame(benchmark::State& state) {
    Setup& s = setup();
    Result<bool> drawn = draw_frame(*s.renderer, *s.context, s.window, s.city, *s.gpu, s.input);
    vkQueueWaitIdle(s.context->queue);
    if (!drawn) state.SkipWithError(drawn.error().c_str());
    return drawn.ok();
}

// The whole frame as the client draws it: wait, acquire, record, submit,
// present, after one untimed frame from the pose, as a player's frame
// follows the last. Still: from the same pose. Walking: one step along the
// look each frame, over enough steps that the near cascades' shifted copies
// run out and are drawn afresh as they do while a player walks on.
void BM_WholeFrame(benchmark::State& state, Pose pose, bool walking) {
    if (!ready(state, pose)) return;
    Setup& s = setup();
    if (!draw_one_frame(state)) return;
    const Vec3 step = camera_forward(s.input.camera.yaw, 0.0f) * STEP;
    for (auto _ : state) {
        if (walking) s.input.camera.position = s.input.camera.position + step;
        if (!draw_one_frame(state)) break;
    }
}
BENCHMARK_CAPTURE(BM_WholeFrame, start_still, Pose::start, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_WholeFrame, start_walking, Pose::start, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_WholeFrame, street_still, Pose::street, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_WholeFrame, street_walking, Pose::street, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

// The CPU side alone: uniforms, culling and sorting of the six lists.
void BM_PrepareFrame(benchmark::State& state, Pose pose) {
    if (!ready(state, pose)) return;
    for (auto _ : state) benchmark::DoNotOptimize(prepared(VK_NULL_HANDLE).uploaded_joints);
    const DrawLists& lists = setup().renderer->lists;
    state.counters["main_tris"] = triangles(lists.main);
    state.counters["depth_tris"] = triangles(lists.depth);
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        state.counters["cascade" + std::to_string(i) + "_tris"] = triangles(lists.cascades[i]);
    }
}
BENCHMARK_CAPTURE(BM_PrepareFrame, start, Pose::start)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PrepareFrame, street, Pose::street)->Unit(benchmark::kMillisecond);

}  // namespace
