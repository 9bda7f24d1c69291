#pragma once
// Layout changes of images, each recorded as one pipeline barrier over a
// range of mip levels of array layer 0.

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
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
};

// The steps of an upload: a new image becomes a copy target, a level that
// was copied or blitted into becomes a blit source, and every level ends
// where the fragment shaders read it.
constexpr LayoutChange NEW_TO_TRANSFER_DST{
    .from = VK_IMAGE_LAYOUT_UNDEFINED,
    .to = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
    .from_access = 0,
    .to_access = VK_ACCESS_TRANSFER_WRITE_BIT,
    .from_stage = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
    .to_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
};
constexpr LayoutChange TRANSFER_DST_TO_SRC{
    .from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
    .to = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
    .from_access = VK_ACCESS_TRANSFER_WRITE_BIT,
    .to_access = VK_ACCESS_TRANSFER_READ_BIT,
    .from_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
    .to_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
};
constexpr LayoutChange TRANSFER_DST_TO_SHADER{
    .from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
    .to = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
    .from_access = VK_ACCESS_TRANSFER_WRITE_BIT,
    .to_access = VK_ACCESS_SHADER_READ_BIT,
    .from_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
    .to_stage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
};
constexpr LayoutChange TRANSFER_SRC_TO_SHADER{
    .from = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
    .to = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
    .from_access = VK_ACCESS_TRANSFER_READ_BIT,
    .to_access = VK_ACCESS_SHADER_READ_BIT,
    .from_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
    .to_stage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
};

// Moves levels first_level up to first_level + level_count of `image`.
void change_image_layout(VkCommandBuffer commands, VkImage image, std::uint32_t first_level, std::uint32_t level_count,
                         const LayoutChange& change);

}  // namespace ilvo
