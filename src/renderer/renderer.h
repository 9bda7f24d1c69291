#pragma once
// The forward renderer's long-lived state and its frame: shadow cascades, a
// depth pre-pass, ambient occlusion, then the main pass with the scene, the
// sky and the user-interface overlay. Created once after the scene upload,
// drawn every frame, destroyed before the scene's GPU resources; main
// thread only.

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atmosphere/sky_texture.h"
#include "common/result.h"
#include "renderer/culling.h"
#include "renderer/draw_batches.h"
#include "renderer/draw_recording.h"
#include "renderer/frame_uniforms.h"
#include "renderer/hud_vertex.h"
#include "renderer/kept_casters.h"
#include "renderer/scene_gpu.h"
#include "renderer/shadow_cache.h"
#include "renderer/ui_overlay.h"
#include "scene/render_data.h"
#include "swapchain/swapchain.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/vk_context.h"

struct GLFWwindow;

namespace ilvo {

constexpr std::uint32_t FRAMES_IN_FLIGHT = 2;
constexpr std::uint32_t SHADOW_ATLAS_SIZE = 4096;
// The joint matrices one frame can hold; skinned draws past them are skipped.
constexpr std::uint32_t MAX_JOINTS = 32768;

// One of the two frames in flight; its fence guards everything else here.
struct FrameResources {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence in_flight = VK_NULL_HANDLE;
    VkSemaphore image_available = VK_NULL_HANDLE;
    GpuBuffer uniforms;  // one FrameUniforms, mapped
    GpuBuffer joints;    // MAX_JOINTS column-major matrices, mapped
    VkDescriptorSet frame_set = VK_NULL_HANDLE;
};

// Everything of the swapchain's size, rebuilt with it.
struct RenderTargets {
    GpuImage msaa_colour;
    GpuImage msaa_depth;
    GpuImage sampled_depth;  // the depth pre-pass target
    GpuImage raw_ao;
    GpuImage blurred_ao;
    VkFramebuffer depth_framebuffer = VK_NULL_HANDLE;
    VkFramebuffer ao_framebuffer = VK_NULL_HANDLE;
    VkFramebuffer ao_blur_framebuffer = VK_NULL_HANDLE;
    std::vector<VkFramebuffer> main_framebuffers;  // one per swapchain image
    std::vector<VkSemaphore> render_finished;      // one per swapchain image
};

struct RenderPasses {
    VkRenderPass main = VK_NULL_HANDLE;
    VkRenderPass shadow = VK_NULL_HANDLE;       // into the sampled shadow atlas
    VkRenderPass kept_shadow = VK_NULL_HANDLE;  // into the kept one
    VkRenderPass depth = VK_NULL_HANDLE;
    VkRenderPass more_depth = VK_NULL_HANDLE;  // the depth pre-pass past its first batch
    VkRenderPass ao = VK_NULL_HANDLE;
};

// The scene passes' pipelines, by ScenePipeline.
using ScenePipelines = std::array<VkPipeline, SCENE_PIPELINE_COUNT>;

struct Renderer {
    VkCommandPool command_pool = VK_NULL_HANDLE;
    Swapchain swapchain;
    RenderPasses passes;
    RenderTargets targets;
    GpuImage shadow_atlas;
    VkFramebuffer shadow_framebuffer = VK_NULL_HANDLE;
    // The still casters' depth of each cascade and its margin, copied into
    // the atlas; only where the device makes an image that large.
    bool keeps_shadows = false;
    GpuImage kept_shadows;
    VkFramebuffer kept_shadow_framebuffer = VK_NULL_HANDLE;
    ShadowCache shadow_cache;
    CascadeCasters casters;  // this frame's cascade lists, split
    ShadowPlan shadow_plan;  // this frame's shadow work
    // This frame's: the casters of the kept bands it draws, and those it draws over shifted copies.
    std::array<BandLists, CASCADE_COUNT> bands;
    std::array<std::vector<std::uint32_t>, CASCADE_COUNT> added;
    std::vector<std::uint8_t> caster_marks;  // scratch: the kept casters among the draws
    std::uint64_t keep_shadows_from = KEEP_FROM_TRIANGLES;
    std::uint64_t batch_triangles = BATCH_TRIANGLES;  // at most per render pass of the depth-only passes
    VkSampler shadow_sampler = VK_NULL_HANDLE;        // compares: the atlas is never filtered as plain depth
    SkyTexture sky;
    VkSampler target_sampler = VK_NULL_HANDLE;  // nearest: depth and AO targets are fetched, not filtered
    VkDescriptorSetLayout frame_set_layout = VK_NULL_HANDLE;
    VkDescriptorSetLayout material_set_layout = VK_NULL_HANDLE;
    VkDescriptorPool frame_pool = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout = VK_NULL_HANDLE;
    ScenePipelines pipelines{};
    std::array<FrameResources, FRAMES_IN_FLIGHT> frames;
    DrawLists lists;
    std::uint32_t draw_count = 0;  // the last frame's main list length
    std::uint32_t frame_index = 0;
    std::optional<UiOverlay> overlay;
    bool ao_debug = false;
};

// What one frame draws besides the scene.
struct FrameInput {
    std::span<const SceneDraw> extra_draws;  // dropped items, pieces, the build ghost, characters
    std::span<const Mat4> joints;            // the characters' skinning matrices
    std::span<const HudVertex> ui_vertices;
    CameraPose camera;
    std::optional<std::string> screenshot_path;
};

// Builds the renderer for `window` and the uploaded `scene`, writing the
// material descriptor sets into `gpu`: start_renderer and the create_renderer
// of renderer_start.h in one call, for when nothing is to run beside it.
Result<Renderer> create_renderer(const VkContext& context, GLFWwindow* window, const SceneRenderData& scene,
                                 SceneGpu& gpu);

// Waits for the device, then destroys everything the renderer owns.
void destroy_renderer(Renderer& renderer, const VkContext& context);

// Draws and presents one frame. True when the frame was drawn and presented
// (a screenshot asked for is saved), the swapchain perhaps rebuilt after the
// present; false when the acquire found the swapchain out of date: it was
// rebuilt and nothing was drawn, so no screenshot was taken.
Result<bool> draw_frame(Renderer& renderer, const VkContext& context, GLFWwindow* window, const SceneRenderData& scene,
                        const SceneGpu& gpu, const FrameInput& frame);

// Replaces the swapchain, the render targets and the frames' target
// descriptors for the window's current size.
Status recreate_swapchain(Renderer& renderer, const VkContext& context, GLFWwindow* window);

}  // namespace ilvo
