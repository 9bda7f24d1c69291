/*
 * Renders and presents one frame per call, cycling through FRAMES_IN_FLIGHT slots. draw_frame
 * waits on the slot's fence and acquires an image. It records every pass into the slot's command
 * buffer, submits it, may save a screenshot, presents and moves to the next slot. The swapchain is
 * rebuilt when acquiring or presenting calls for it.
 */
#include "renderer/frame_passes.h"
#include "renderer/renderer.h"
#include "swapchain/rebuild_decision.h"
#include "swapchain/screenshot.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

Status record_frame(Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass, std::uint32_t image,
                    std::span<const HudVertex> ui_vertices) {
    // This is reached only after draw_frame has waited on this slot's fence, so the GPU has
    // finished with the buffer.
    if (Status s = vk_check(vkResetCommandBuffer(pass.commands, 0)); !s) return s;
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (Status s = vk_check(vkBeginCommandBuffer(pass.commands, &begin)); !s) return s;
    // The passes are recorded in this fixed order: shadow, depth pre-pass, ambient occlusion, its
    // blur, then the main pass with the UI vertices.
    record_shadow_pass(renderer, gpu, pass);
    record_depth_prepass(renderer, gpu, pass);
    record_ao_pass(renderer, pass);
    record_ao_blur_pass(renderer, pass);
    record_main_pass(renderer, gpu, pass, image, ui_vertices);
    return vk_check(vkEndCommandBuffer(pass.commands));
}

Status submit_frame(const VkContext& context, const FrameResources& frame, VkSemaphore rendered) {
    // Work before colour output may start before the image is acquired; only that stage waits on
    // image_available.
    const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &frame.image_available;
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &frame.commands;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &rendered;
    // The fence signals when this submission completes, which releases the next wait on this slot.
    return vk_check(vkQueueSubmit(context.queue, 1, &submit, frame.in_flight));
}

}  // namespace

Result<bool> draw_frame(Renderer& renderer, const VkContext& context, GLFWwindow* window, const SceneRenderData& scene,
                        const SceneGpu& gpu, const FrameInput& input) {
    FrameResources& frame = renderer.frames[renderer.frame_index];
    if (Status s = vk_check(vkWaitForFences(context.device, 1, &frame.in_flight, VK_TRUE, UINT64_MAX)); !s) {
        return std::move(s).take_error();
    }
    Result<AcquiredImage> acquired = acquire_swapchain_image(context, renderer.swapchain, frame.image_available);
    if (!acquired) return std::move(acquired).take_error();
    if (action_after_acquire(acquired->status) == AcquireAction::rebuild_and_skip) {
        if (Status s = recreate_swapchain(renderer, context, window); !s) return std::move(s).take_error();
        // False with no error: the frame was skipped and nothing was submitted.
        return false;
    }
    const std::uint32_t image = acquired->index;
    // The fence is reset only after the skip path, so a skipped frame leaves it signalled and the
    // next wait on this slot returns.
    if (Status s = vk_check(vkResetFences(context.device, 1, &frame.in_flight)); !s) return std::move(s).take_error();

    const DrawSource source{scene.draws, input.extra_draws, scene.materials};
    const PassRecording pass{frame.commands, frame.frame_set, source,
                             prepare_frame_data(renderer, frame, source, input)};
    if (Status s = record_frame(renderer, gpu, pass, image, input.ui_vertices); !s) return std::move(s).take_error();
    // The render-finished semaphore belongs to the swapchain image, not to the frame slot.
    const VkSemaphore rendered = renderer.targets.render_finished[image];
    if (Status s = submit_frame(context, frame, rendered); !s) return std::move(s).take_error();

    // A failed screenshot still presents the image, so it goes back to the surface.
    Status saved;
    if (input.screenshot_path) {
        saved = save_screenshot(context, renderer.swapchain, renderer.swapchain.images[image], *input.screenshot_path);
    }
    Result<SurfaceStatus> presented = present_swapchain_image(context, renderer.swapchain, image, rendered);
    // The slot advances before any error is returned, since the submission was already made.
    renderer.frame_index = (renderer.frame_index + 1) % FRAMES_IN_FLIGHT;
    if (!saved) return std::move(saved).take_error();
    if (!presented) return std::move(presented).take_error();
    // After presenting, the swapchain is rebuilt when the surface status and the window's current
    // framebuffer size call for it.
    if (rebuild_after_present(*presented, renderer.swapchain.framebuffer, framebuffer_size(window))) {
        if (Status s = recreate_swapchain(renderer, context, window); !s) return std::move(s).take_error();
    }
    return true;
}

}  // namespace ilvo
