/*
 * Builds the renderer on top of the passes and layouts that start_renderer made, tears it down,
 * and rebuilds its swapchain-sized part. build_renderer goes in a fixed order: command pool,
 * swapchain (checked against the format the passes were made for), render targets, shadow atlases,
 * sky texture, frame resources, material descriptors, compiled pipelines, and last each frame's
 * command buffer, fence and semaphore. Each step stores its handles into the Renderer as it goes.
 * On failure, create_renderer hands the partly built renderer to destroy_renderer, which skips the
 * still-null handles it destroys itself. recreate_swapchain replaces only the swapchain and
 * targets and rewrites the descriptors that point at them.
 */
#include "renderer/renderer.h"

#include "renderer/frame_resources.h"
#include "renderer/kept_layout.h"
#include "renderer/pipelines.h"
#include "renderer/render_passes.h"
#include "renderer/renderer_start.h"
#include "renderer/render_targets.h"
#include "vk_context/image_barrier.h"
#include "vk_context/one_shot.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// RESET_COMMAND_BUFFER lets each frame's command buffer be reset on its own rather than only with
// the whole pool. The pool serves the context's one queue family.
Status create_command_pool(Renderer& renderer, const VkContext& context) {
    VkCommandPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    info.queueFamilyIndex = context.queue_family;
    return vk_check(vkCreateCommandPool(context.device, &info, nullptr, &renderer.command_pool));
}

// Always a D32 depth attachment; the caller adds the rest. The kept atlas becomes a transfer
// source and the sampled atlas becomes sampled and a transfer destination, matching the copy from
// one into the other.
Result<GpuImage> create_atlas_image(const VkContext& context, VkImageUsageFlags usage, std::uint32_t width,
                                    std::uint32_t height) {
    GpuImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = VK_FORMAT_D32_SFLOAT;
    desc.usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | usage;
    desc.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
    return create_gpu_image(context, desc);
}

// The shadow passes load what the atlases hold, so both start in the layout
// they keep between passes; their contents are drawn before they are read.
Status set_atlas_layouts(const Renderer& renderer, const VkContext& context) {
    // Both transitions are recorded into one one-shot command buffer.
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
    if (!commands) return std::move(commands).take_error();
    // From UNDEFINED, because neither atlas holds anything yet and its old contents may be
    // discarded.
    LayoutChange change{.from = VK_IMAGE_LAYOUT_UNDEFINED, .aspect = VK_IMAGE_ASPECT_DEPTH_BIT};
    change.to = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    change_image_layout(*commands, renderer.shadow_atlas.image, 0, 1, change);
    // The kept atlas exists only when keeps_shadows is set. It rests in TRANSFER_SRC because it is
    // the image copied from.
    if (renderer.keeps_shadows) {
        change.to = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        change_image_layout(*commands, renderer.kept_shadows.image, 0, 1, change);
    }
    return end_one_shot_commands(context, *commands);
}

// The image is stored before its framebuffer is made, so a framebuffer failure still leaves the
// image in the renderer for destroy_renderer.
Status create_kept_atlas(Renderer& renderer, const VkContext& context) {
    Result<GpuImage> kept =
        create_atlas_image(context, VK_IMAGE_USAGE_TRANSFER_SRC_BIT, KEPT_ATLAS_WIDTH, KEPT_ATLAS_HEIGHT);
    if (!kept) return std::move(kept).take_error();
    renderer.kept_shadows = *kept;
    Result<VkFramebuffer> framebuffer =
        create_framebuffer(context, renderer.passes.kept_shadow, std::array{renderer.kept_shadows.view},
                           KEPT_ATLAS_WIDTH, KEPT_ATLAS_HEIGHT);
    if (!framebuffer) return std::move(framebuffer).take_error();
    renderer.kept_shadow_framebuffer = *framebuffer;
    return {};
}

// The sampled atlas is square, SHADOW_ATLAS_SIZE (4096) on a side. The kept atlas is added only
// when the device limits allow it. The layouts are set last because that step needs both images.
Status create_shadow_atlas(Renderer& renderer, const VkContext& context) {
    Result<GpuImage> atlas = create_atlas_image(context, VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT,
                                                SHADOW_ATLAS_SIZE, SHADOW_ATLAS_SIZE);
    if (!atlas) return std::move(atlas).take_error();
    renderer.shadow_atlas = *atlas;
    Result<VkFramebuffer> framebuffer = create_framebuffer(
        context, renderer.passes.shadow, std::array{renderer.shadow_atlas.view}, SHADOW_ATLAS_SIZE, SHADOW_ATLAS_SIZE);
    if (!framebuffer) return std::move(framebuffer).take_error();
    renderer.shadow_framebuffer = *framebuffer;
    // kept_atlas_fits gets the device's largest 2D image dimension and framebuffer width and
    // height. When it answers false, the kept atlas and its framebuffer stay null.
    const VkPhysicalDeviceLimits& limits = context.properties.limits;
    renderer.keeps_shadows =
        kept_atlas_fits({limits.maxImageDimension2D, limits.maxFramebufferWidth, limits.maxFramebufferHeight});
    if (renderer.keeps_shadows) {
        if (Status s = create_kept_atlas(renderer, context); !s) return s;
    }
    Result<VkSampler> sampler = create_shadow_sampler(context);
    if (!sampler) return std::move(sampler).take_error();
    renderer.shadow_sampler = *sampler;
    return set_atlas_layouts(renderer, context);
}

// Runs once per frame in flight (FRAMES_IN_FLIGHT is 2). Each fence is created signalled, so a
// wait on it before that frame's first submit does not block.
Status create_frame_sync(Renderer& renderer, const VkContext& context) {
    for (FrameResources& frame : renderer.frames) {
        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = renderer.command_pool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        if (Status s = vk_check(vkAllocateCommandBuffers(context.device, &allocate, &frame.commands)); !s) return s;
        VkFenceCreateInfo fence{};
        fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        if (Status s = vk_check(vkCreateFence(context.device, &fence, nullptr, &frame.in_flight)); !s) return s;
        VkSemaphoreCreateInfo semaphore{};
        semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        if (Status s = vk_check(vkCreateSemaphore(context.device, &semaphore, nullptr, &frame.image_available)); !s) {
            return s;
        }
    }
    return {};
}

Status build_renderer(Renderer& renderer, const VkContext& context, GLFWwindow* window, const SceneRenderData& scene,
                      SceneGpu& gpu, RendererStart& start) {
    if (Status s = create_command_pool(renderer, context); !s) return s;
    // The swapchain is made at the window's current framebuffer size.
    Result<Swapchain> swapchain = create_swapchain(context, framebuffer_size(window));
    if (!swapchain) return std::move(swapchain).take_error();
    renderer.swapchain = std::move(*swapchain);
    // The passes were made before the swapchain existed, for the format it would get.
    if (renderer.swapchain.format != start.pass_format) return Error{"Swapchain format changed on create"};
    if (Status s = create_render_targets(context, renderer.swapchain, renderer.passes, renderer.targets); !s) return s;
    if (Status s = create_shadow_atlas(renderer, context); !s) return s;
    // get() blocks until the bake thread is done, and leaves the future no longer valid.
    Result<SkyTexture> sky = bake_sky_texture(context, start.sky.get());
    if (!sky) return std::move(sky).take_error();
    renderer.sky = std::move(*sky);
    if (Status s = create_frame_resources(renderer, context); !s) return s;
    // The material sets use material_set_layout from start_renderer, and the texture views and
    // sampler already in `gpu`. Any sets from an earlier renderer are replaced.
    if (Status s = create_scene_descriptors(context, scene.materials, renderer.material_set_layout, gpu); !s) return s;
    // This blocks until the compile thread ends. Afterwards start.pipelines is no longer valid,
    // which the failure path in create_renderer checks.
    Result<ScenePipelines> pipelines = start.pipelines.get();
    if (!pipelines) return std::move(pipelines).take_error();
    renderer.pipelines = *pipelines;
    return create_frame_sync(renderer, context);
}

}  // namespace

Result<Renderer> create_renderer(const VkContext& context, GLFWwindow* window, RendererStart start,
                                 const SceneRenderData& scene, SceneGpu& gpu) {
    // The renderer moves out of start; start keeps only the pass format and the two futures.
    Renderer renderer = std::move(start.renderer);
    if (Status s = build_renderer(renderer, context, window, scene, gpu, start); !s) {
        // Compiles still running read the passes and the layout: they end
        // first, and what they made goes with the rest.
        if (start.pipelines.valid()) {
            // valid() is false once build_renderer has taken the pipelines, so this waits only
            // when the failure came earlier. The sky future needs no such step: a future from
            // std::async blocks in its destructor until its task ends.
            if (Result<ScenePipelines> late = start.pipelines.get(); late) renderer.pipelines = *late;
        }
        destroy_renderer(renderer, context);
        return std::move(s).take_error();
    }
    return renderer;
}

Result<Renderer> create_renderer(const VkContext& context, GLFWwindow* window, const SceneRenderData& scene,
                                 SceneGpu& gpu) {
    Result<RendererStart> start = start_renderer(context);
    if (!start) return std::move(start).take_error();
    return create_renderer(context, window, std::move(*start), scene, gpu);
}

void destroy_renderer(Renderer& renderer, const VkContext& context) {
    const VkDevice device = context.device;
    // Waits for the device so that nothing still in flight uses the objects destroyed below. Its
    // result is not checked.
    vkDeviceWaitIdle(device);
    for (FrameResources& frame : renderer.frames) {
        if (frame.in_flight != VK_NULL_HANDLE) vkDestroyFence(device, frame.in_flight, nullptr);
        if (frame.image_available != VK_NULL_HANDLE) vkDestroySemaphore(device, frame.image_available, nullptr);
        destroy_gpu_buffer(context, frame.uniforms);
        destroy_gpu_buffer(context, frame.joints);
    }
    destroy_scene_pipelines(context, renderer.pipelines);
    if (renderer.target_sampler != VK_NULL_HANDLE) vkDestroySampler(device, renderer.target_sampler, nullptr);
    if (renderer.pipeline_layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(device, renderer.pipeline_layout, nullptr);
    if (renderer.frame_pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(device, renderer.frame_pool, nullptr);
    for (VkDescriptorSetLayout layout : {renderer.frame_set_layout, renderer.material_set_layout}) {
        if (layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device, layout, nullptr);
    }
    for (VkSampler sampler : {renderer.shadow_sampler, renderer.sky.sampler}) {
        if (sampler != VK_NULL_HANDLE) vkDestroySampler(device, sampler, nullptr);
    }
    // Cleared after being destroyed here, so the handle that destroy_sky_texture receives no
    // longer names it.
    renderer.sky.sampler = VK_NULL_HANDLE;
    for (VkFramebuffer framebuffer : {renderer.shadow_framebuffer, renderer.kept_shadow_framebuffer}) {
        if (framebuffer != VK_NULL_HANDLE) vkDestroyFramebuffer(device, framebuffer, nullptr);
    }
    destroy_gpu_image(context, renderer.shadow_atlas);
    destroy_gpu_image(context, renderer.kept_shadows);
    destroy_sky_texture(context, renderer.sky);
    if (renderer.overlay) destroy_ui_overlay_resources(context, *renderer.overlay);
    destroy_render_targets(context, renderer.targets);
    destroy_swapchain(context, renderer.swapchain);
    destroy_render_passes(context, renderer.passes);
    // The command buffers go with their pool.
    if (renderer.command_pool != VK_NULL_HANDLE) vkDestroyCommandPool(device, renderer.command_pool, nullptr);
    if (renderer.overlay) destroy_ui_overlay_pipeline(context, *renderer.overlay);
    // Resets every handle to null and empties the vectors.
    renderer = Renderer{};
}

Status recreate_swapchain(Renderer& renderer, const VkContext& context, GLFWwindow* window) {
    // Waits for the device because frames still in flight may use the old targets.
    if (Status s = vk_check(vkDeviceWaitIdle(context.device)); !s) return s;
    // The old targets are destroyed first, because the main framebuffers hold views of the
    // swapchain images about to be replaced.
    destroy_render_targets(context, renderer.targets);
    if (Status s = rebuild_swapchain(context, window, renderer.swapchain); !s) return s;
    if (Status s = create_render_targets(context, renderer.swapchain, renderer.passes, renderer.targets); !s) return s;
    // The frames' descriptor sets still name the destroyed depth and AO views, so they are
    // rewritten before the next frame.
    write_target_descriptors(renderer, context);
    return {};
}

}  // namespace ilvo
