#pragma once
// The images and framebuffers of the swapchain's size, and the samplers
// that read the renderer's depth images.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <span>

#include "common/result.h"
#include "renderer/renderer.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// One framebuffer of one layer for `pass`.
Result<VkFramebuffer> create_framebuffer(const VkContext& context, VkRenderPass pass,
                                         std::span<const VkImageView> attachments, std::uint32_t width,
                                         std::uint32_t height);

// The five images, then the depth pre-pass, AO and AO blur framebuffers,
// then per swapchain image its main framebuffer and render-finished
// semaphore. On failure what was made is left for destroy_render_targets.
Status create_render_targets(const VkContext& context, const Swapchain& swapchain, const RenderPasses& passes,
                             RenderTargets& targets);

// Destroys whatever of the targets exists.
void destroy_render_targets(const VkContext& context, RenderTargets& targets);

// Linear filtering with a LESS_OR_EQUAL depth comparison and an opaque white
// border: outside the atlas nothing is in shadow.
Result<VkSampler> create_shadow_sampler(const VkContext& context);

// Nearest, clamped, no comparison: for fetching depth and AO texels.
Result<VkSampler> create_target_sampler(const VkContext& context);

}  // namespace ilvo
