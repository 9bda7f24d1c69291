#include "vk_context/one_shot.h"

#include <cstring>

#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

Status submit_and_wait(const VkContext& context, VkCommandBuffer commands) {
    if (Status status = vk_check(vkEndCommandBuffer(commands)); !status) return status;
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    if (Status status = vk_check(vkQueueSubmit(context.queue, 1, &submit, VK_NULL_HANDLE)); !status) return status;
    return vk_check(vkQueueWaitIdle(context.queue));
}

Status copy_buffer(const VkContext& context, const GpuBuffer& from, const GpuBuffer& to) {
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
    if (!commands) return std::move(commands).take_error();
    const VkBufferCopy region{0, 0, from.size};
    vkCmdCopyBuffer(*commands, from.buffer, to.buffer, 1, &region);
    return end_one_shot_commands(context, *commands);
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
        vkFreeCommandBuffers(context.device, context.transient_pool, 1, &commands);
        return vk_error(result);
    }
    return commands;
}

Status end_one_shot_commands(const VkContext& context, VkCommandBuffer commands) {
    const Status status = submit_and_wait(context, commands);
    vkFreeCommandBuffers(context.device, context.transient_pool, 1, &commands);
    return status;
}

Result<GpuBuffer> upload_to_device_buffer(const VkContext& context, std::span<const std::uint8_t> bytes,
                                          VkBufferUsageFlags usage) {
    Result<GpuBuffer> staging =
        create_gpu_buffer(context, bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!staging) return staging;
    std::memcpy(staging->mapped, bytes.data(), bytes.size());

    Result<GpuBuffer> device = create_gpu_buffer(context, bytes.size(), usage | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                                                 VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (device) {
        if (Status copied = copy_buffer(context, *staging, *device); !copied) {
            destroy_gpu_buffer(context, *device);
            device = std::move(copied).take_error();
        }
    }
    destroy_gpu_buffer(context, *staging);
    return device;
}

}  // namespace ilvo
