/*
 * A ClearFrames is built on a VkContext it keeps by reference, so the context must outlive it, and
 * create() must run before draw(). Each draw() reuses the single command buffer and the single
 * acquire semaphore, which the queue wait at the end of a presented frame makes possible.
 * Framebuffers and rendered semaphores are held per swapchain image and are destroyed and made
 * again together on every rebuild, while the pool, render pass and acquire semaphore last as long
 * as the object. Failures come back as Status or Result values.
 */
#pragma once
// Frames that only clear the swapchain image to one colour, run the way the
// renderer runs its own: acquire, record, submit, optionally take a
// screenshot, present, and rebuild the swapchain when acquire or present say
// so. One frame at a time: each waits for the queue before the next.

#include <vulkan/vulkan.h>

#include <string>
#include <vector>

#include "common/result.h"
#include "swapchain/rebuild_decision.h"
#include "swapchain/screenshot.h"
#include "swapchain/swapchain.h"
#include "vk_context/vk_context.h"
#include "vk_context/vk_result.h"

namespace ilvo::test {

struct FrameOutcome {
    bool presented = false;  // false: skipped, the acquired image was out of date
    bool rebuilt = false;    // the swapchain was rebuilt after this frame
};

class ClearFrames {
public:
    ClearFrames(const VkContext& context, VkClearColorValue colour) : context_(context), colour_(colour) {}
    ~ClearFrames() {
        // Waiting for the device first keeps the last frame's work from still using what is
        // destroyed; the null checks let an object whose create() failed partway be destroyed, and
        // destroying the pool also frees the command buffer.
        vkDeviceWaitIdle(context_.device);
        destroy_targets();
        if (render_pass_ != VK_NULL_HANDLE) vkDestroyRenderPass(context_.device, render_pass_, nullptr);
        if (image_available_ != VK_NULL_HANDLE) vkDestroySemaphore(context_.device, image_available_, nullptr);
        if (pool_ != VK_NULL_HANDLE) vkDestroyCommandPool(context_.device, pool_, nullptr);
    }
    ClearFrames(const ClearFrames&) = delete;
    ClearFrames& operator=(const ClearFrames&) = delete;

    // The render pass, command buffer and semaphores, and the framebuffers of
    // `swapchain`'s images.
    Status create(const Swapchain& swapchain) {
        VkCommandPoolCreateInfo pool{};
        pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        // The buffer must be resettable because record() resets and re-records the same one each
        // frame.
        pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        pool.queueFamilyIndex = context_.queue_family;
        if (Status s = vk_check(vkCreateCommandPool(context_.device, &pool, nullptr, &pool_)); !s) return s;
        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = pool_;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        if (Status s = vk_check(vkAllocateCommandBuffers(context_.device, &allocate, &commands_)); !s) return s;
        if (Status s = new_semaphore(image_available_); !s) return s;
        // The render pass comes before the targets because every framebuffer is created against
        // it.
        if (Status s = create_render_pass(swapchain.format); !s) return s;
        return create_targets(swapchain);
    }

    // One frame; with a path, a screenshot of it is saved before presenting.
    Result<FrameOutcome> draw(GLFWwindow* window, Swapchain& swapchain, const std::string& screenshot_path = {}) {
        Result<AcquiredImage> acquired = acquire_swapchain_image(context_, swapchain, image_available_);
        if (!acquired) return std::move(acquired).take_error();
        // In this case nothing is recorded or submitted: the swapchain and targets are rebuilt and
        // the frame reports that it was not presented.
        if (action_after_acquire(acquired->status) == AcquireAction::rebuild_and_skip) {
            if (Status s = rebuild(window, swapchain); !s) return std::move(s).take_error();
            return FrameOutcome{.presented = false, .rebuilt = true};
        }
        // The index picks both the framebuffer that is cleared and the semaphore that submit
        // signals and present waits on.
        const std::uint32_t index = acquired->index;
        if (Status s = record(swapchain, index); !s) return std::move(s).take_error();
        if (Status s = submit(index); !s) return std::move(s).take_error();
        // A failed screenshot still lets the frame be presented, so the image goes back to the surface.
        Status saved;
        if (!screenshot_path.empty()) {
            // Taken after submit and before present, while the image is still held by the
            // application.
            saved = save_screenshot(context_, swapchain, swapchain.images[index], screenshot_path);
        }
        Result<SurfaceStatus> presented = present_swapchain_image(context_, swapchain, index, rendered_[index]);
        if (!presented) return std::move(presented).take_error();
        // Waiting for the queue to go idle lets the next frame reset the command buffer and reuse
        // image_available_, since no fence tracks the submit.
        if (Status s = vk_check(vkQueueWaitIdle(context_.queue)); !s) return std::move(s).take_error();
        // A failed save returns here, so a rebuild that present asked for is not done on this
        // frame.
        if (!saved) return std::move(saved).take_error();
        FrameOutcome outcome{.presented = true, .rebuilt = false};
        // rebuild_after_present weighs the present status and the size the swapchain was built for
        // against the window's current framebuffer size.
        if (rebuild_after_present(*presented, swapchain.framebuffer, framebuffer_size(window))) {
            if (Status s = rebuild(window, swapchain); !s) return std::move(s).take_error();
            outcome.rebuilt = true;
        }
        return outcome;
    }

private:
    Status new_semaphore(VkSemaphore& semaphore) {
        VkSemaphoreCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        return vk_check(vkCreateSemaphore(context_.device, &info, nullptr, &semaphore));
    }

    Status create_render_pass(VkFormat format) {
        VkAttachmentDescription colour{};
        colour.format = format;
        colour.samples = VK_SAMPLE_COUNT_1_BIT;
        // The clear fills the whole image, so the old contents and the UNDEFINED initial layout do
        // not matter; the pass ends in PRESENT_SRC so the image can go straight to present.
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        colour.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
        const VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &reference;
        // The clear waits for the acquire semaphore, which is waited on at this stage.
        VkSubpassDependency dependency{};
        dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
        dependency.dstSubpass = 0;
        dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        VkRenderPassCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
        info.attachmentCount = 1;
        info.pAttachments = &colour;
        info.subpassCount = 1;
        info.pSubpasses = &subpass;
        info.dependencyCount = 1;
        info.pDependencies = &dependency;
        return vk_check(vkCreateRenderPass(context_.device, &info, nullptr, &render_pass_));
    }

    // Framebuffers and semaphores are pushed in view order, so framebuffers_[i] and rendered_[i]
    // belong to image i. If a step fails partway, what was already made stays in the vectors and
    // is destroyed later by destroy_targets.
    Status create_targets(const Swapchain& swapchain) {
        for (VkImageView view : swapchain.views) {
            VkFramebufferCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
            info.renderPass = render_pass_;
            info.attachmentCount = 1;
            info.pAttachments = &view;
            info.width = swapchain.extent.width;
            info.height = swapchain.extent.height;
            info.layers = 1;
            VkFramebuffer framebuffer = VK_NULL_HANDLE;
            if (Status s = vk_check(vkCreateFramebuffer(context_.device, &info, nullptr, &framebuffer)); !s) return s;
            framebuffers_.push_back(framebuffer);
            VkSemaphore rendered = VK_NULL_HANDLE;
            if (Status s = new_semaphore(rendered); !s) return s;
            rendered_.push_back(rendered);
        }
        return {};
    }

    void destroy_targets() {
        for (VkFramebuffer framebuffer : framebuffers_) vkDestroyFramebuffer(context_.device, framebuffer, nullptr);
        for (VkSemaphore semaphore : rendered_) vkDestroySemaphore(context_.device, semaphore, nullptr);
        // Emptying the vectors lets create_targets append a fresh set after a rebuild.
        framebuffers_.clear();
        rendered_.clear();
    }

    Status rebuild(GLFWwindow* window, Swapchain& swapchain) {
        // Waiting first keeps framebuffers and semaphores still in use on the device from being
        // destroyed.
        if (Status s = vk_check(vkDeviceWaitIdle(context_.device)); !s) return s;
        destroy_targets();
        if (Status s = rebuild_swapchain(context_, window, swapchain); !s) return s;
        return create_targets(swapchain);
    }

    Status record(const Swapchain& swapchain, std::uint32_t index) {
        // The buffer still holds the previous frame's commands; it is recorded anew each frame,
        // hence one-time submit.
        if (Status s = vk_check(vkResetCommandBuffer(commands_, 0)); !s) return s;
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        if (Status s = vk_check(vkBeginCommandBuffer(commands_, &begin)); !s) return s;
        VkClearValue clear{};
        clear.color = colour_;
        VkRenderPassBeginInfo pass{};
        pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        pass.renderPass = render_pass_;
        pass.framebuffer = framebuffers_[index];
        // The render area covers the whole extent and the pass has no draw commands: beginning and
        // ending it alone performs the load-op clear and the change to the present layout.
        pass.renderArea = {{0, 0}, {swapchain.extent.width, swapchain.extent.height}};
        pass.clearValueCount = 1;
        pass.pClearValues = &clear;
        vkCmdBeginRenderPass(commands_, &pass, VK_SUBPASS_CONTENTS_INLINE);
        vkCmdEndRenderPass(commands_);
        return vk_check(vkEndCommandBuffer(commands_));
    }

    Status submit(std::uint32_t index) {
        const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.waitSemaphoreCount = 1;
        // Waiting at colour output matches the subpass dependency, so only the attachment write
        // waits on the acquire.
        submit.pWaitSemaphores = &image_available_;
        submit.pWaitDstStageMask = &wait_stage;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands_;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &rendered_[index];
        // No fence is given; draw's vkQueueWaitIdle is the only wait for this work.
        return vk_check(vkQueueSubmit(context_.queue, 1, &submit, VK_NULL_HANDLE));
    }

    const VkContext& context_;
    VkClearColorValue colour_;
    VkCommandPool pool_ = VK_NULL_HANDLE;
    VkCommandBuffer commands_ = VK_NULL_HANDLE;
    VkSemaphore image_available_ = VK_NULL_HANDLE;
    VkRenderPass render_pass_ = VK_NULL_HANDLE;
    std::vector<VkFramebuffer> framebuffers_;
    std::vector<VkSemaphore> rendered_;  // one per swapchain image
};

}  // namespace ilvo::test
