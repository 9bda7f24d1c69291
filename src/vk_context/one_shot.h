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

// A device-local buffer filled in three steps, so that its bytes can be
// written on another thread while this one goes on: begin_buffer_fill makes
// the buffers, write_buffer_fill copies the bytes in (from any thread, once
// per fill), finish_buffer_fill makes the buffer usable. On a device that
// shares the host's memory the bytes go straight into the device-local
// buffer; elsewhere into a staging buffer that the finish copies from.
struct BufferFill {
    GpuBuffer device;
    GpuBuffer staging;  // null when the bytes go in place
    void* destination() const;
};

// The buffers for `size` bytes, usable with `usage`; a size of 0 is an error.
Result<BufferFill> begin_buffer_fill(const VkContext& context, VkDeviceSize size, VkBufferUsageFlags usage);

// Copies `bytes` (at most the size begun with) to the fill's destination,
// fresh memory on huge pages where the system allows. No Vulkan call.
void write_buffer_fill(const BufferFill& fill, std::span<const std::uint8_t> bytes);

// The device-local buffer, unmapped; the staging buffer is gone. On failure
// nothing of the fill is left.
Result<GpuBuffer> finish_buffer_fill(const VkContext& context, BufferFill& fill);

// Releases a fill that will not be finished.
void destroy_buffer_fill(const VkContext& context, BufferFill& fill);

// A device-local, unmapped copy of `bytes`, usable with `usage`: the three
// steps of a fill in one.
Result<GpuBuffer> upload_to_device_buffer(const VkContext& context, std::span<const std::uint8_t> bytes,
                                          VkBufferUsageFlags usage);

}  // namespace ilvo
