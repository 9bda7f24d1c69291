/*
 * Records short command buffers from the transient pool and runs them to completion, and fills
 * device buffers with bytes from the host. A fill is begun, written and finished in that order. On
 * devices that share host memory, begin_buffer_fill makes a mapped device-local buffer to write in
 * place; otherwise it pairs a host-visible staging buffer with a device-local one that
 * finish_buffer_fill copies into. upload_to_device_buffer runs the three steps for one span of
 * bytes.
 */
#include "vk_context/one_shot.h"

#include <cstring>
#include <optional>

#include "common/bulk_memory.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

Status submit_and_wait(const VkContext& context, VkCommandBuffer commands) {
    if (Status status = vk_check(vkEndCommandBuffer(commands)); !status) return status;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    // No fence: the wait below idles the whole queue, so it also waits for any other work
    // submitted to it.
    if (Status status = vk_check(vkQueueSubmit(context.queue, 1, &submit, VK_NULL_HANDLE)); !status) return status;
    return vk_check(vkQueueWaitIdle(context.queue));
}

Status copy_buffer(const VkContext& context, const GpuBuffer& from, const GpuBuffer& to) {
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
    if (!commands) return std::move(commands).take_error();
    // Copies from.size bytes from offset 0 to offset 0; `to` must be at least that large.
    const VkBufferCopy region{0, 0, from.size};
    vkCmdCopyBuffer(*commands, from.buffer, to.buffer, 1, &region);
    return end_one_shot_commands(context, *commands);
}

// A device that draws from the host's own memory (a software rasteriser, an
// integrated GPU) takes the bytes straight into device-local memory the host
// can write: no staging copy, and half the memory written.
bool shares_host_memory(const VkContext& context) {
    const VkPhysicalDeviceType type = context.properties.deviceType;
    return type == VK_PHYSICAL_DEVICE_TYPE_CPU || type == VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
}

// A mapped device-local buffer to take the bytes in place, or none when the
// device has no such memory.
std::optional<GpuBuffer> in_place_buffer(const VkContext& context, VkDeviceSize size, VkBufferUsageFlags usage) {
    if (!shares_host_memory(context)) return std::nullopt;
    Result<GpuBuffer> device =
        create_gpu_buffer(context, size, usage,
                          VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                              VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    // A failure here is not an error: the caller falls back to staging.
    if (!device) return std::nullopt;
    return *device;
}

}  // namespace

Result<VkCommandBuffer> begin_one_shot_commands(const VkContext& context) {
    VkCommandBufferAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocate.commandPool = context.transient_pool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (const VkResult result = vkAllocateCommandBuffers(context.device, &allocate, &commands); result != VK_SUCCESS) {
        return vk_error(result);
    }
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (const VkResult result = vkBeginCommandBuffer(commands, &begin); result != VK_SUCCESS) {
        // Freed here because the caller gets no handle to free on error.
        vkFreeCommandBuffers(context.device, context.transient_pool, 1, &commands);
        return vk_error(result);
    }
    return commands;
}

Status end_one_shot_commands(const VkContext& context, VkCommandBuffer commands) {
    const Status status = submit_and_wait(context, commands);
    // Freed whether or not the submit succeeded; once the queue is idle nothing still uses it.
    vkFreeCommandBuffers(context.device, context.transient_pool, 1, &commands);
    return status;
}

// The staging buffer is the one to write when it exists; in place, the device buffer is.
void* BufferFill::destination() const { return staging.buffer != VK_NULL_HANDLE ? staging.mapped : device.mapped; }

Result<BufferFill> begin_buffer_fill(const VkContext& context, VkDeviceSize size, VkBufferUsageFlags usage) {
    BufferFill fill;
    if (std::optional<GpuBuffer> in_place = in_place_buffer(context, size, usage)) {
        fill.device = *in_place;
        return fill;
    }
    Result<GpuBuffer> staging =
        create_gpu_buffer(context, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!staging) return std::move(staging).take_error();
    fill.staging = *staging;
    Result<GpuBuffer> device = create_gpu_buffer(context, size, usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                                 VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (!device) {
        // Frees the staging buffer made above; fill.device is still empty, so its destroy does
        // nothing.
        destroy_buffer_fill(context, fill);
        return std::move(device).take_error();
    }
    fill.device = *device;
    return fill;
}

void write_buffer_fill(const BufferFill& fill, std::span<const std::uint8_t> bytes) {
    // Advised before the copy, so pages faulted in by the first writes can be huge. bytes.size
    // must not exceed the size the fill was begun with.
    advise_huge_pages(fill.destination(), bytes.size());
    std::memcpy(fill.destination(), bytes.data(), bytes.size());
}

Result<GpuBuffer> finish_buffer_fill(const VkContext& context, BufferFill& fill) {
    if (fill.staging.buffer == VK_NULL_HANDLE) {
        // The in-place buffer keeps no mapping once filled; clearing mapped stops
        // destroy_gpu_buffer from unmapping it again.
        vkUnmapMemory(context.device, fill.device.memory);
        fill.device.mapped = nullptr;
    } else if (Status copied = copy_buffer(context, fill.staging, fill.device); !copied) {
        destroy_buffer_fill(context, fill);
        return std::move(copied).take_error();
    }
    // A no-op on the in-place path, where staging holds only null handles.
    destroy_gpu_buffer(context, fill.staging);
    const GpuBuffer device = fill.device;
    // Emptied so destroying the fill afterwards cannot free the buffer being returned.
    fill.device = GpuBuffer{};
    return device;
}

void destroy_buffer_fill(const VkContext& context, BufferFill& fill) {
    destroy_gpu_buffer(context, fill.staging);
    destroy_gpu_buffer(context, fill.device);
}

Result<GpuBuffer> upload_to_device_buffer(const VkContext& context, std::span<const std::uint8_t> bytes,
                                          VkBufferUsageFlags usage) {
    // An empty span fails here, since create_gpu_buffer rejects size 0.
    Result<BufferFill> fill = begin_buffer_fill(context, bytes.size(), usage);
    if (!fill) return std::move(fill).take_error();
    write_buffer_fill(*fill, bytes);
    return finish_buffer_fill(context, *fill);
}

}  // namespace ilvo
