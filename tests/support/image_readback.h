/*
 * A host-visible, coherent staging buffer receives the level through one one-shot command buffer.
 * That buffer records a barrier to TRANSFER_SRC_OPTIMAL, the copy, and a barrier back to
 * SHADER_READ_ONLY_OPTIMAL. The mapped memory is read only after end_one_shot_commands reports
 * success. Each failure adds a non-fatal test failure and yields an empty vector, and the staging
 * buffer is destroyed on every path after it was made.
 */
#pragma once
// Copies one mip level of a sampled colour image back to the CPU, so tests
// can look at what an upload put there. The level must be in
// SHADER_READ_ONLY_OPTIMAL and is left so.

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "vk_context/gpu_memory.h"
#include "vk_context/image_barrier.h"
#include "vk_context/one_shot.h"
#include "vk_context/vk_context.h"

namespace ilvo::test {

// `width` and `height` must be the extent of this mip level, not of level 0, and `bytes_per_texel`
// must match the image's format.
inline std::vector<std::uint8_t> read_image_level(const VkContext& context, VkImage image, std::uint32_t level,
                                                  std::uint32_t width, std::uint32_t height,
                                                  std::uint32_t bytes_per_texel) {
    // Widening to VkDeviceSize before multiplying keeps large levels from overflowing 32 bits; for
    // example, 256 x 128 at 4 bytes gives 131,072.
    const VkDeviceSize size = VkDeviceSize{width} * height * bytes_per_texel;
    Result<GpuBuffer> buffer =
        create_gpu_buffer(context, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!buffer) {
        ADD_FAILURE() << buffer.error();
        return {};
    }
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
    if (!commands) {
        ADD_FAILURE() << commands.error();
        destroy_gpu_buffer(context, *buffer);
        return {};
    }
    // The barrier makes the transfer read wait for earlier fragment-shader reads of the level.
    change_image_layout(*commands, image, level, 1,
                        {.from = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                         .to = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         .from_access = VK_ACCESS_SHADER_READ_BIT,
                         .to_access = VK_ACCESS_TRANSFER_READ_BIT,
                         .from_stage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                         .to_stage = VK_PIPELINE_STAGE_TRANSFER_BIT});
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
    // bufferRowLength and bufferImageHeight stay 0, so Vulkan packs the rows tightly, matching
    // `size`.
    region.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(*commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer->buffer, 1, &region);
    // The level is restored to the layout the caller's precondition promised, so it can be sampled
    // again.
    change_image_layout(*commands, image, level, 1, TRANSFER_SRC_TO_SHADER);
    std::vector<std::uint8_t> bytes;
    if (const Status done = end_one_shot_commands(context, *commands); done) {
        const auto* mapped = static_cast<const std::uint8_t*>(buffer->mapped);
        bytes.assign(mapped, mapped + size);
    } else {
        ADD_FAILURE() << done.error();
    }
    destroy_gpu_buffer(context, *buffer);
    return bytes;
}

}  // namespace ilvo::test
