/*
 * Builds the swapchain-sized images, their framebuffers and one semaphore per swapchain image, and
 * makes the two samplers that read the renderer's depth and AO images. create_render_targets runs
 * create_images first, because every framebuffer takes a view of one of those images. It then
 * makes the single-view depth pre-pass, AO and AO blur framebuffers, and last one main framebuffer
 * and one semaphore per swapchain view. Every handle is written into RenderTargets as soon as it
 * exists, and destroy_render_targets resets the struct to defaults once it has freed them.
 */
#include "renderer/render_targets.h"

#include <array>

#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// Fills a GpuImageDesc at the swapchain's extent and writes `image` only on success, so a failed
// creation leaves the caller's field as it was. Fields not set here keep their GpuImageDesc
// defaults.
Status make_image(const VkContext& context, const Swapchain& swapchain, VkSampleCountFlagBits samples, VkFormat format,
                  VkImageUsageFlags usage, VkImageAspectFlags aspect, bool prefer_lazy, GpuImage& image) {
    GpuImageDesc desc;
    desc.width = swapchain.extent.width;
    desc.height = swapchain.extent.height;
    desc.samples = samples;
    desc.format = format;
    desc.usage = usage;
    desc.aspect = aspect;
    desc.prefer_lazy = prefer_lazy;
    Result<GpuImage> made = create_gpu_image(context, desc);
    if (!made) return std::move(made).take_error();
    image = *made;
    return {};
}

// Turns create_framebuffer's Result into a Status, so create_render_targets can chain it with its
// other steps. The handle is written only on success.
Status make_framebuffer(const VkContext& context, VkRenderPass pass, std::span<const VkImageView> attachments,
                        Extent extent, VkFramebuffer& framebuffer) {
    Result<VkFramebuffer> made = create_framebuffer(context, pass, attachments, extent.width, extent.height);
    if (!made) return std::move(made).take_error();
    framebuffer = *made;
    return {};
}

// The two 4-sample images are only attachments of the main pass, which resolves into the swapchain
// image. They are therefore marked transient and ask for lazy memory. The single-sample depth
// image and the two R16 AO images are also sampled by later passes, so they get ordinary memory.
// The first failing step returns at once and leaves the later fields untouched.
Status create_images(const VkContext& context, const Swapchain& swapchain, RenderTargets& t) {
    constexpr VkImageUsageFlags transient_colour =
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT;
    constexpr VkImageUsageFlags transient_depth =
        VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT;
    constexpr VkImageUsageFlags sampled_depth =
        VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    constexpr VkImageUsageFlags sampled_colour = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (Status s = make_image(context, swapchain, VK_SAMPLE_COUNT_4_BIT, swapchain.format, transient_colour,
                              VK_IMAGE_ASPECT_COLOR_BIT, true, t.msaa_colour);
        !s) {
        return s;
    }
    if (Status s = make_image(context, swapchain, VK_SAMPLE_COUNT_4_BIT, VK_FORMAT_D32_SFLOAT, transient_depth,
                              VK_IMAGE_ASPECT_DEPTH_BIT, true, t.msaa_depth);
        !s) {
        return s;
    }
    if (Status s = make_image(context, swapchain, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_D32_SFLOAT, sampled_depth,
                              VK_IMAGE_ASPECT_DEPTH_BIT, false, t.sampled_depth);
        !s) {
        return s;
    }
    if (Status s = make_image(context, swapchain, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R16_SFLOAT, sampled_colour,
                              VK_IMAGE_ASPECT_COLOR_BIT, false, t.raw_ao);
        !s) {
        return s;
    }
    // raw_ao and blurred_ao are both targets of the one AO pass, so they share a format and usage.
    return make_image(context, swapchain, VK_SAMPLE_COUNT_1_BIT, VK_FORMAT_R16_SFLOAT, sampled_colour,
                      VK_IMAGE_ASPECT_COLOR_BIT, false, t.blurred_ao);
}

Result<VkSemaphore> create_semaphore(const VkContext& context) {
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkSemaphore semaphore = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateSemaphore(context.device, &info, nullptr, &semaphore); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return semaphore;
}

}  // namespace

// attachmentCount is taken from the span, and the views must be in the order of the pass's
// attachments. Width and height are passed in rather than read from a swapchain, so the shadow
// atlases can use this too.
Result<VkFramebuffer> create_framebuffer(const VkContext& context, VkRenderPass pass,
                                         std::span<const VkImageView> attachments, std::uint32_t width,
                                         std::uint32_t height) {
    VkFramebufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = pass;
    info.attachmentCount = static_cast<std::uint32_t>(attachments.size());
    info.pAttachments = attachments.data();
    info.width = width;
    info.height = height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateFramebuffer(context.device, &info, nullptr, &framebuffer);
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    return framebuffer;
}

Status create_render_targets(const VkContext& context, const Swapchain& swapchain, const RenderPasses& passes,
                             RenderTargets& t) {
    // The images come first: every framebuffer below takes one of their views.
    if (Status s = create_images(context, swapchain, t); !s) return s;
    const Extent extent = swapchain.extent;
    if (Status s =
            make_framebuffer(context, passes.depth, std::array{t.sampled_depth.view}, extent, t.depth_framebuffer);
        !s) {
        return s;
    }
    if (Status s = make_framebuffer(context, passes.ao, std::array{t.raw_ao.view}, extent, t.ao_framebuffer); !s) {
        return s;
    }
    if (Status s = make_framebuffer(context, passes.ao, std::array{t.blurred_ao.view}, extent, t.ao_blur_framebuffer);
        !s) {
        return s;
    }
    // Each swapchain view gets its own main framebuffer: the shared msaa colour and depth, with
    // that view as the third attachment. With three swapchain images this makes three framebuffers
    // and three semaphores, and entry i of each vector belongs to image i.
    for (VkImageView view : swapchain.views) {
        VkFramebuffer framebuffer = VK_NULL_HANDLE;
        if (Status s = make_framebuffer(context, passes.main, std::array{t.msaa_colour.view, t.msaa_depth.view, view},
                                        extent, framebuffer);
            !s) {
            return s;
        }
        // The framebuffer is pushed before the semaphore is made, so a semaphore failure still
        // leaves it recorded for destroy_render_targets.
        t.main_framebuffers.push_back(framebuffer);
        Result<VkSemaphore> finished = create_semaphore(context);
        if (!finished) return std::move(finished).take_error();
        t.render_finished.push_back(*finished);
    }
    return {};
}

void destroy_render_targets(const VkContext& context, RenderTargets& t) {
    for (VkFramebuffer framebuffer : t.main_framebuffers) vkDestroyFramebuffer(context.device, framebuffer, nullptr);
    for (VkSemaphore semaphore : t.render_finished) vkDestroySemaphore(context.device, semaphore, nullptr);
    // The three single framebuffers may still be null when creation stopped early. The vectors
    // hold only handles that were made.
    for (VkFramebuffer framebuffer : {t.depth_framebuffer, t.ao_framebuffer, t.ao_blur_framebuffer}) {
        if (framebuffer != VK_NULL_HANDLE) vkDestroyFramebuffer(context.device, framebuffer, nullptr);
    }
    destroy_gpu_image(context, t.sampled_depth);
    destroy_gpu_image(context, t.raw_ao);
    destroy_gpu_image(context, t.blurred_ao);
    destroy_gpu_image(context, t.msaa_colour);
    destroy_gpu_image(context, t.msaa_depth);
    // Clearing the vectors matters because create_render_targets appends to them. Without this,
    // recreate_swapchain would add the new framebuffers and semaphores after the destroyed ones.
    t = RenderTargets{};
}

// With compareEnable the sampler returns the LESS_OR_EQUAL test of the reference depth against the
// stored depth rather than the depth itself. Linear filtering then blends neighbouring test
// results, which softens shadow edges.
Result<VkSampler> create_shadow_sampler(const VkContext& context) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    info.compareEnable = VK_TRUE;
    info.compareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    VkSampler sampler = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateSampler(context.device, &info, nullptr, &sampler); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return sampler;
}

// Clamp to edge makes fetches at the screen border reuse the edge texel. compareEnable stays false
// from the zero-initialised struct.
Result<VkSampler> create_target_sampler(const VkContext& context) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_NEAREST;
    info.minFilter = VK_FILTER_NEAREST;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    VkSampler sampler = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateSampler(context.device, &info, nullptr, &sampler); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return sampler;
}

}  // namespace ilvo
