#pragma once
// One-off command buffers from the context's transient pool, and the staging
// upload of bytes into a device-local buffer. Every upload waits for the
// queue to go idle before it returns: nothing is uploaded asynchronously.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <span>

#include "common/result.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// A primary command buffer, begun for one-time submission.
Result<VkCommandBuffer> begin_one_shot_commands(const VkContext& context);

// Ends the buffer, submits it alone without a fence, waits for the queue to
// go idle and frees it (freed on failure too).
Status end_one_shot_commands(const VkContext& context, VkCommandBuffer commands);

// A device-local, unmapped copy of `bytes`, usable with `usage`.
Result<GpuBuffer> upload_to_device_buffer(const VkContext& context, std::span<const std::uint8_t> bytes,
                                          VkBufferUsageFlags usage);

}  // namespace ilvo
