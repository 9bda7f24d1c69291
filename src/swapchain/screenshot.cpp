/*
 * Captures one acquired swapchain image to an image file. save_screenshot waits for the queue to
 * go idle. read_image then copies the image into a host-visible buffer through a one-shot command
 * buffer, moving the image to TRANSFER_SRC and back to PRESENT_SRC around the copy. The bytes are
 * reordered into RGBA with opaque alpha, written through write_image_file, and announced on the
 * console.
 */
#include "swapchain/screenshot.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/console.h"
#include "common/utf8_text.h"
#include "swapchain/image_file.h"
#include "swapchain/screenshot_pixels.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/image_barrier.h"
#include "vk_context/one_shot.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

Status copy_image_to_buffer(const VkContext& context, const Swapchain& swapchain, VkImage image,
                            const GpuBuffer& buffer) {
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
    if (!commands) return std::move(commands).take_error();

    // The first barrier waits for colour attachment writes before the transfer reads the image.
    change_image_layout(*commands, image, 0, 1,
                        {.from = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                         .to = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         .from_access = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                         .to_access = VK_ACCESS_TRANSFER_READ_BIT,
                         .from_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                         .to_stage = VK_PIPELINE_STAGE_TRANSFER_BIT});

    VkBufferImageCopy region{};
    region.bufferOffset = 0;
    // Zero row length and image height tell Vulkan the buffer is packed at the copy's own extent.
    region.bufferRowLength = 0;  // rows tightly packed
    region.bufferImageHeight = 0;
    // Colour aspect, mip level 0, array layer 0, one layer.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {swapchain.extent.width, swapchain.extent.height, 1};
    vkCmdCopyImageToBuffer(*commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer.buffer, 1, &region);

    // Back in PRESENT_SRC, the image can be presented as if no copy had happened.
    change_image_layout(*commands, image, 0, 1,
                        {.from = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                         .to = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                         .from_access = VK_ACCESS_TRANSFER_READ_BIT,
                         .to_access = 0,
                         .from_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
                         .to_stage = VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT});
    return end_one_shot_commands(context, *commands);
}

Result<std::vector<std::uint8_t>> read_image(const VkContext& context, const Swapchain& swapchain, VkImage image) {
    // Four bytes per texel over the whole extent, computed in 64-bit VkDeviceSize.
    const VkDeviceSize size = VkDeviceSize{swapchain.extent.width} * swapchain.extent.height * 4;
    Result<GpuBuffer> buffer =
        create_gpu_buffer(context, size, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!buffer) return std::move(buffer).take_error();
    // pixels carries either the bytes or the copy's error, so the buffer is destroyed once on both
    // paths.
    Result<std::vector<std::uint8_t>> pixels = std::vector<std::uint8_t>{};
    if (Status copied = copy_image_to_buffer(context, swapchain, image, *buffer); copied) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer->mapped);
        pixels = std::vector<std::uint8_t>(bytes, bytes + size);
    } else {
        pixels = std::move(copied).take_error();
    }
    destroy_gpu_buffer(context, *buffer);
    return pixels;
}

}  // namespace

Status save_screenshot(const VkContext& context, const Swapchain& swapchain, VkImage image, const std::string& path) {
    // Copying from an image the surface did not allow as a transfer source
    // would be an invalid copy: say what is missing instead.
    if (!swapchain.transfer_source) {
        return Error{"Cannot take a screenshot: the surface does not offer TRANSFER_SRC usage for swapchain images"};
    }
    // Waiting for the queue makes the frame's rendering finish before the image is copied.
    if (Status idle = vk_check(vkQueueWaitIdle(context.queue)); !idle) return idle;
    Result<std::vector<std::uint8_t>> pixels = read_image(context, swapchain, image);
    if (!pixels) return std::move(pixels).take_error();
    // The swapchain's format decides whether red and blue must be swapped.
    to_screenshot_pixels(*pixels, static_cast<std::uint32_t>(swapchain.format));
    if (Status written = write_image_file(path, swapchain.extent.width, swapchain.extent.height, *pixels); !written) {
        return written;
    }
    console_out(fmt::format("Screenshot saved: {}", lossy_utf8(path)));
    return {};
}

}  // namespace ilvo
