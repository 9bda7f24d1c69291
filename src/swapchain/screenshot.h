#pragma once
// Saves the presented picture: runs after a frame's submission and before its
// presentation, stalling the queue, which is fine for a one-off capture.

#include <vulkan/vulkan.h>

#include <string>

#include "common/result.h"
#include "swapchain/swapchain.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// Copies `image` (an acquired image of `swapchain`, in PRESENT_SRC layout) to
// the file at `path` (see write_image_file) and prints "Screenshot saved: {}".
// The image is back in PRESENT_SRC afterwards.
Status save_screenshot(const VkContext& context, const Swapchain& swapchain, VkImage image, const std::string& path);

}  // namespace ilvo
