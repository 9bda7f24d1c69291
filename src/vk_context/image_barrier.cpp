/*
 * Records one image memory barrier for a layout change, taking its access masks, stages and aspect
 * from a LayoutChange.
 */
#include "vk_context/image_barrier.h"

namespace ilvo {

void change_image_layout(VkCommandBuffer commands, VkImage image, std::uint32_t first_level, std::uint32_t level_count,
                         const LayoutChange& change) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = change.from_access;
    barrier.dstAccessMask = change.to_access;
    barrier.oldLayout = change.from;
    barrier.newLayout = change.to;
    // Ignored on both sides, so no queue ownership moves.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // One array layer, layer 0.
    barrier.subresourceRange = {change.aspect, first_level, level_count, 0, 1};
    vkCmdPipelineBarrier(commands, change.from_stage, change.to_stage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

}  // namespace ilvo
