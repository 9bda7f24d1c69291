#pragma once
// The part of the renderer's creation that needs neither the swapchain nor
// the scene, begun as soon as the Vulkan context exists so that it runs
// beside the scene's generation and upload: the render passes (for the
// format the swapchain will get), the descriptor set and pipeline layouts,
// and, on threads of their own, the sky bake and the compiles of the scene
// pipelines, which a software driver turns into machine code shader by
// shader.

#include <vulkan/vulkan.h>

#include <future>

#include "atmosphere/sky_texture.h"
#include "common/result.h"
#include "renderer/renderer.h"
#include "scene/render_data.h"
#include "vk_context/vk_context.h"

struct GLFWwindow;

namespace ilvo {

struct RendererStart {
    Renderer renderer;  // its passes, set layouts and pipeline layout
    VkFormat pass_format = VK_FORMAT_UNDEFINED;  // the swapchain format the main pass was made for
    std::future<TimedSkyBake> sky;
    std::future<Result<ScenePipelines>> pipelines;
};

// Makes the passes and layouts and starts the two threads. On failure
// nothing is left behind and no thread runs.
Result<RendererStart> start_renderer(const VkContext& context);

// Builds the renderer from `start` for `window` and the uploaded `scene`,
// writing the material descriptor sets into `gpu`; waits for the sky bake
// and the pipelines where it needs them.
Result<Renderer> create_renderer(const VkContext& context, GLFWwindow* window, RendererStart start,
                                 const SceneRenderData& scene, SceneGpu& gpu);

}  // namespace ilvo
