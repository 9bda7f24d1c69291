#pragma once
// Images and buffers with their own bound memory, the small GPU memory
// operations every rendering part uses. Each is destroyed explicitly, on the
// main thread, once nothing in flight uses it.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// A 2D image with one array layer, its memory and a view over all its mip levels.
struct GpuImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

// A buffer and its memory; `mapped` stays set for the buffer's life when the
// memory is host-visible, and is null otherwise.
struct GpuBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    VkDeviceSize size = 0;
};

struct GpuImageDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mip_levels = 1;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkImageUsageFlags usage = 0;
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    // Transient attachments may live in lazily allocated memory where the GPU has it.
    bool prefer_lazy = false;
};

// Device-local, optimal tiling, exclusive, initial layout UNDEFINED.
Result<GpuImage> create_gpu_image(const VkContext& context, const GpuImageDesc& desc);

// Destroys the view, then the image, then frees the memory.
void destroy_gpu_image(const VkContext& context, GpuImage& image);

// Images that share one allocation, each bound at its own offset: their
// `memory` stays null, the block owns it. A software device hands every
// allocation fresh pages of its own, faulted in 4 KiB at a time by its
// copies; one block for many small images can go on huge pages instead,
// 2 MiB a fault, and is so asked for where the host can see it.
struct ImageBlock {
    std::vector<GpuImage> images;  // one per desc, in order
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// Device-local, as create_gpu_image makes them (lazy memory is not taken).
// On failure nothing is left behind.
Result<ImageBlock> create_image_block(const VkContext& context, std::span<const GpuImageDesc> descs);

// Destroys the images, then frees the block.
void destroy_image_block(const VkContext& context, ImageBlock& block);

// Memory with every flag of `properties`; mapped once when they include
// HOST_VISIBLE. A size of 0 is an error: Vulkan has no empty buffers.
Result<GpuBuffer> create_gpu_buffer(const VkContext& context, VkDeviceSize size, VkBufferUsageFlags usage,
                                    VkMemoryPropertyFlags properties);

// Unmaps when mapped, destroys the buffer and frees the memory.
void destroy_gpu_buffer(const VkContext& context, GpuBuffer& buffer);

}  // namespace ilvo
