/*
 * Creates and destroys Vulkan images and buffers with their memory. Each build step writes handles
 * into the caller's struct as it goes, so when one fails the public create function hands the
 * half-built struct to its destroy function, which releases only the handles that are set and
 * resets the struct. Memory types come from find_image_memory_type or find_buffer_memory_type over
 * this device's memory-type table. An image block lays several images out in one allocation before
 * binding each at its offset.
 */
#include "vk_context/gpu_memory.h"

#include <algorithm>
#include <vector>

#include "common/bulk_memory.h"
#include "vk_context/memory_type.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// These checks let Vulkan's property flags be passed unchanged to the memory-type search, which
// uses its own MEMORY_ constants.
static_assert(MEMORY_DEVICE_LOCAL == VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
static_assert(MEMORY_HOST_VISIBLE == VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
static_assert(MEMORY_HOST_COHERENT == VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
static_assert(MEMORY_HOST_CACHED == VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
static_assert(MEMORY_LAZILY_ALLOCATED == VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT);

// One entry per memory type, in the index order that memoryTypeBits masks refer to.
std::vector<MemoryFlags> memory_type_flags(const VkContext& context) {
    const VkPhysicalDeviceMemoryProperties& memory = context.memory_properties;
    std::vector<MemoryFlags> flags;
    for (std::uint32_t index = 0; index < memory.memoryTypeCount; ++index) {
        flags.push_back(memory.memoryTypes[index].propertyFlags);
    }
    return flags;
}

Result<VkDeviceMemory> allocate(const VkContext& context, VkDeviceSize size, std::uint32_t type) {
    VkMemoryAllocateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    info.allocationSize = size;
    info.memoryTypeIndex = type;
    // Stays null unless allocation succeeds, so a failure leaves nothing to free.
    VkDeviceMemory memory = VK_NULL_HANDLE;
    if (const VkResult result = vkAllocateMemory(context.device, &info, nullptr, &memory); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return memory;
}

Status create_image_handle(const VkContext& context, const GpuImageDesc& desc, GpuImage& image) {
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = desc.format;
    info.extent = {desc.width, desc.height, 1};
    info.mipLevels = desc.mip_levels;
    info.arrayLayers = 1;
    info.samples = desc.samples;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = desc.usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // Writes image.image directly, so the caller's cleanup sees it even if a later step fails.
    return vk_check(vkCreateImage(context.device, &info, nullptr, &image.image));
}

Status create_image_view(const VkContext& context, const GpuImageDesc& desc, GpuImage& image) {
    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = image.image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = desc.format;
    view.components = {VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                       VK_COMPONENT_SWIZZLE_IDENTITY};
    view.subresourceRange = {desc.aspect, 0, desc.mip_levels, 0, 1};
    return vk_check(vkCreateImageView(context.device, &view, nullptr, &image.view));
}

Status build_image(const VkContext& context, const GpuImageDesc& desc, GpuImage& image) {
    if (Status status = create_image_handle(context, desc, image); !status) return status;
    VkMemoryRequirements requirements{};
    // The requirements come from the created image, which is why the handle exists before any
    // memory is chosen.
    vkGetImageMemoryRequirements(context.device, image.image, &requirements);
    const Result<std::uint32_t> type =
        find_image_memory_type(memory_type_flags(context), requirements.memoryTypeBits, desc.prefer_lazy);
    if (!type) return Error{type.error()};
    Result<VkDeviceMemory> memory = allocate(context, requirements.size, *type);
    if (!memory) return std::move(memory).take_error();
    // Stored before binding so a failed bind still frees the memory through destroy_gpu_image.
    image.memory = *memory;
    if (Status status = vk_check(vkBindImageMemory(context.device, image.image, image.memory, 0)); !status) {
        return status;
    }
    // The view comes last: Vulkan needs a non-sparse image bound to memory before a view of it is
    // made.
    return create_image_view(context, desc, image);
}

// Where each image goes in one block, and the block's size and memory type.
struct BlockLayout {
    std::vector<VkDeviceSize> offsets;
    VkDeviceSize size = 0;
    // All bits set, so each image's memoryTypeBits narrows it to the types every image accepts; an
    // empty result makes the type search fail.
    std::uint32_t allowed_types = ~std::uint32_t{0};
};

BlockLayout lay_out_block(const VkContext& context, std::span<const GpuImage> images) {
    BlockLayout layout;
    for (const GpuImage& image : images) {
        VkMemoryRequirements requirements{};
        vkGetImageMemoryRequirements(context.device, image.image, &requirements);
        // At least 1 so the division below never divides by zero.
        const VkDeviceSize alignment = std::max<VkDeviceSize>(requirements.alignment, 1);
        // Rounds the end of the previous image up to this image's alignment: at size 100 with
        // alignment 256 the offset is 256, and the block then ends at 256 plus this image's size.
        const VkDeviceSize offset = (layout.size + alignment - 1) / alignment * alignment;
        layout.offsets.push_back(offset);
        layout.size = offset + requirements.size;
        layout.allowed_types &= requirements.memoryTypeBits;
    }
    return layout;
}

// A block the host can see is asked for huge pages before anything touches it.
void advise_block(const VkContext& context, VkDeviceMemory memory, std::uint32_t type, VkDeviceSize size) {
    // Memory without HOST_VISIBLE cannot be mapped, so there is nothing to advise.
    if ((context.memory_properties.memoryTypes[type].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) == 0) return;
    void* mapped = nullptr;
    // The advice is best effort: a failed map skips it and the block is still used.
    if (vkMapMemory(context.device, memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) return;
    advise_huge_pages(mapped, static_cast<std::size_t>(size));
    // Only the advice needs the mapping, so it is released at once.
    vkUnmapMemory(context.device, memory);
}

Status build_image_block(const VkContext& context, std::span<const GpuImageDesc> descs, ImageBlock& block) {
    for (const GpuImageDesc& desc : descs) {
        // The slot exists before creation so a failed handle, and every earlier one, is destroyed
        // with the block.
        block.images.emplace_back();
        if (Status status = create_image_handle(context, desc, block.images.back()); !status) return status;
    }
    // Every handle must exist before the layout, as each offset depends on the sizes and
    // alignments of the images before it.
    const BlockLayout layout = lay_out_block(context, block.images);
    // prefer_lazy is not passed: the block always takes a plain device-local type.
    const Result<std::uint32_t> type = find_image_memory_type(memory_type_flags(context), layout.allowed_types, false);
    if (!type) return Error{type.error()};
    Result<VkDeviceMemory> memory = allocate(context, layout.size, *type);
    if (!memory) return std::move(memory).take_error();
    block.memory = *memory;
    // Advised before the binds below and before anything writes to the block.
    advise_block(context, block.memory, *type, layout.size);
    // offsets[i] and images[i] both follow the order of descs, one entry per desc.
    for (std::size_t i = 0; i < descs.size(); ++i) {
        if (Status status =
                vk_check(vkBindImageMemory(context.device, block.images[i].image, block.memory, layout.offsets[i]));
            !status) {
            return status;
        }
        if (Status status = create_image_view(context, descs[i], block.images[i]); !status) return status;
    }
    return {};
}

Status build_buffer(const VkContext& context, VkDeviceSize size, VkBufferUsageFlags usage,
                    VkMemoryPropertyFlags properties, GpuBuffer& buffer) {
    if (size == 0) return Error{"Cannot create an empty GPU buffer"};
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (const VkResult result = vkCreateBuffer(context.device, &info, nullptr, &buffer.buffer); result != VK_SUCCESS) {
        return vk_error(result);
    }
    // The size asked for, not requirements.size, which can be larger; copy_buffer copies this many
    // bytes.
    buffer.size = size;

    VkMemoryRequirements requirements{};
    vkGetBufferMemoryRequirements(context.device, buffer.buffer, &requirements);
    const Result<std::uint32_t> type =
        find_buffer_memory_type(memory_type_flags(context), requirements.memoryTypeBits, properties);
    if (!type) return Error{type.error()};
    // Allocated at the required size so the bind at offset 0 covers the whole buffer.
    Result<VkDeviceMemory> memory = allocate(context, requirements.size, *type);
    if (!memory) return std::move(memory).take_error();
    buffer.memory = *memory;
    if (const VkResult result = vkBindBufferMemory(context.device, buffer.buffer, buffer.memory, 0);
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    if ((properties & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT) != 0) {
        // Maps the whole allocation once; destroy_gpu_buffer unmaps it.
        return vk_check(vkMapMemory(context.device, buffer.memory, 0, VK_WHOLE_SIZE, 0, &buffer.mapped));
    }
    return {};
}

}  // namespace

Result<GpuImage> create_gpu_image(const VkContext& context, const GpuImageDesc& desc) {
    GpuImage image;
    if (Status status = build_image(context, desc, image); !status) {
        // Each destroy function null-checks every handle, so a struct with only some handles set
        // is released correctly.
        destroy_gpu_image(context, image);
        return std::move(status).take_error();
    }
    return image;
}

Result<ImageBlock> create_image_block(const VkContext& context, std::span<const GpuImageDesc> descs) {
    ImageBlock block;
    if (Status status = build_image_block(context, descs, block); !status) {
        destroy_image_block(context, block);
        return std::move(status).take_error();
    }
    return block;
}

void destroy_image_block(const VkContext& context, ImageBlock& block) {
    for (GpuImage& image : block.images) destroy_gpu_image(context, image);
    // Images first, whose own memory is null, then the shared block they were bound to.
    if (block.memory != VK_NULL_HANDLE) vkFreeMemory(context.device, block.memory, nullptr);
    // Reset to defaults so a second destroy does nothing.
    block = ImageBlock{};
}

void destroy_gpu_image(const VkContext& context, GpuImage& image) {
    // View before image and image before its memory, as each depends on the next.
    if (image.view != VK_NULL_HANDLE) vkDestroyImageView(context.device, image.view, nullptr);
    if (image.image != VK_NULL_HANDLE) vkDestroyImage(context.device, image.image, nullptr);
    if (image.memory != VK_NULL_HANDLE) vkFreeMemory(context.device, image.memory, nullptr);
    image = GpuImage{};
}

Result<GpuBuffer> create_gpu_buffer(const VkContext& context, VkDeviceSize size, VkBufferUsageFlags usage,
                                    VkMemoryPropertyFlags properties) {
    GpuBuffer buffer;
    if (Status status = build_buffer(context, size, usage, properties, buffer); !status) {
        destroy_gpu_buffer(context, buffer);
        return std::move(status).take_error();
    }
    return buffer;
}

void destroy_gpu_buffer(const VkContext& context, GpuBuffer& buffer) {
    if (buffer.mapped != nullptr) vkUnmapMemory(context.device, buffer.memory);
    if (buffer.buffer != VK_NULL_HANDLE) vkDestroyBuffer(context.device, buffer.buffer, nullptr);
    if (buffer.memory != VK_NULL_HANDLE) vkFreeMemory(context.device, buffer.memory, nullptr);
    buffer = GpuBuffer{};
}

}  // namespace ilvo
