#pragma once
// Layout changes of colour images, each recorded as one pipeline barrier
// over a range of mip levels of array layer 0.

#include <vulkan/vulkan.h>

#include <cstdint>

namespace ilvo {

struct LayoutChange {
    VkImageLayout from = VK_IMAGE_LAYOUT_UNDEFINED;
    VkImageLayout to = VK_IMAGE_LAYOUT_UNDEFINED;
    VkAccessFlags from_access = 0;  // writes that must be done before
    VkAccessFlags to_access = 0;    // accesses that wait for the change
    VkPipelineStageFlags from_stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    VkPipelineStageFlags to_stage = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
};

// Moves levels first_level up to first_level + level_count of `image`.
void change_image_layout(VkCommandBuffer commands, VkImage image, std::uint32_t first_level,
                         std::uint32_t level_count, const LayoutChange& change);

}  // namespace ilvo
