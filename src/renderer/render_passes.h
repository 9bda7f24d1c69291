#pragma once
// The renderer's render passes: the multisampled main pass resolving into
// the swapchain image, the depth pre-pass (clearing, and going on from an
// earlier batch of draws), the two shadow passes (into the
// kept atlas and into the sampled one, both loading what the atlas holds),
// and the one-channel AO pass.

#include <vulkan/vulkan.h>

#include "common/result.h"
#include "renderer/renderer.h"
#include "vk_context/vk_context.h"

namespace ilvo {

Result<VkRenderPass> create_main_render_pass(const VkContext& context, VkFormat swapchain_format);
Result<VkRenderPass> create_depth_only_render_pass(const VkContext& context, VkAttachmentLoadOp load);
Result<VkRenderPass> create_ao_render_pass(const VkContext& context);

// The main, shadow, depth pre-pass and AO passes, in that order.
Status create_render_passes(const VkContext& context, VkFormat swapchain_format, RenderPasses& passes);
void destroy_render_passes(const VkContext& context, RenderPasses& passes);

}  // namespace ilvo
