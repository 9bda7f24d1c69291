#include "renderer/texture_upload.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <future>

#include "common/bulk_memory.h"
#include "common/console.h"
#include "renderer/mip_chain.h"
#include "vk_context/image_barrier.h"
#include "vk_context/one_shot.h"
#include "vk_context/sampler.h"

namespace ilvo {
namespace {

// Level 0 holds the pixels; each next level is a linear blit of the one
// before, which is then left for the shaders.
void record_mip_chain(VkCommandBuffer commands, VkImage image, std::uint32_t width, std::uint32_t height,
                      std::uint32_t levels) {
    for (std::uint32_t k = 0; k + 1 < levels; ++k) {
        change_image_layout(commands, image, k, 1, TRANSFER_DST_TO_SRC);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, k, 0, 1};
        blit.srcOffsets[1] = {static_cast<std::int32_t>(mip_side(width, k)),
                              static_cast<std::int32_t>(mip_side(height, k)), 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, k + 1, 0, 1};
        blit.dstOffsets[1] = {static_cast<std::int32_t>(mip_side(width, k + 1)),
                              static_cast<std::int32_t>(mip_side(height, k + 1)), 1};
        vkCmdBlitImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
        change_image_layout(commands, image, k, 1, TRANSFER_SRC_TO_SHADER);
    }
    change_image_layout(commands, image, levels - 1, 1, TRANSFER_DST_TO_SHADER);
}

void release_staging(const VkContext& context, std::vector<GpuBuffer>& staging) {
    for (GpuBuffer& buffer : staging) destroy_gpu_buffer(context, buffer);
    staging.clear();
}

// Records the uploads of one decoded chunk in one command buffer and waits for them.
Status upload_chunk(const VkContext& context, std::span<const SceneTexture> textures,
                    const std::vector<DecodedTexture>& decoded, TextureChunk chunk, std::vector<GpuImage>& images,
                    std::vector<TextureAverage>& averages) {
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
    if (!commands) return std::move(commands).take_error();
    std::vector<GpuBuffer> staging;
    for (std::uint32_t i = chunk.first; i < chunk.end; ++i) {
        const DecodedTexture& texture = decoded[i - chunk.first];
        Result<TextureUpload> upload = record_texture_upload(context, *commands, texture, textures[i].srgb != 0);
        if (!upload) {
            // The commands never run; freeing them through the pool is enough.
            vkFreeCommandBuffers(context.device, context.transient_pool, 1, &*commands);
            release_staging(context, staging);
            return std::move(upload).take_error();
        }
        images[i] = upload->image;
        staging.push_back(upload->staging);
        if (texture.average) averages[i] = {1, *texture.average};
    }
    const Status submitted = end_one_shot_commands(context, *commands);
    release_staging(context, staging);
    if (!submitted) return submitted;
    console_out(fmt::format("Textures: {} / {}", chunk.end, textures.size()));
    return {};
}

}  // namespace

Result<TextureUpload> record_texture_upload(const VkContext& context, VkCommandBuffer commands,
                                            const DecodedTexture& texture, bool srgb) {
    const std::array<std::uint8_t, 4> color = color_bytes(texture.color);
    const bool has_pixels = !texture.pixels.empty();
    const std::span<const std::uint8_t> pixels = has_pixels ? std::span<const std::uint8_t>(texture.pixels) : color;
    const std::uint32_t width = has_pixels ? texture.width : 1;
    const std::uint32_t height = has_pixels ? texture.height : 1;
    const std::uint32_t levels = mip_level_count(width, height);

    GpuImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mip_levels = levels;
    desc.format = srgb ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM;
    desc.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    Result<GpuImage> image = create_gpu_image(context, desc);
    if (!image) return std::move(image).take_error();
    Result<GpuBuffer> staging =
        create_gpu_buffer(context, pixels.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!staging) {
        destroy_gpu_image(context, *image);
        return std::move(staging).take_error();
    }
    advise_huge_pages(staging->mapped, pixels.size());
    std::memcpy(staging->mapped, pixels.data(), pixels.size());

    change_image_layout(commands, image->image, 0, levels, NEW_TO_TRANSFER_DST);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(commands, staging->buffer, image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    record_mip_chain(commands, image->image, width, height, levels);
    return TextureUpload{*image, *staging};
}

Status upload_textures(const VkContext& context, std::span<const SceneTexture> textures, unsigned workers,
                       std::vector<GpuImage>& images, std::vector<TextureAverage>& averages) {
    images.assign(textures.size(), GpuImage{});
    averages.assign(textures.size(), TextureAverage{});
    const std::vector<TextureChunk> chunks = texture_chunks(static_cast<std::uint32_t>(textures.size()), workers);
    // The next chunk decodes on its own threads while the GPU copies this one
    // and blits its mip chains: neither waits for the other. At most two
    // chunks of pixels are alive at once.
    std::future<std::vector<DecodedTexture>> next;
    const auto decode_ahead = [&](std::size_t k) {
        if (k >= chunks.size()) return;
        next = std::async(std::launch::async, decode_textures_parallel, workers, chunks[k].first, chunks[k].end,
                          textures);
    };
    decode_ahead(0);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        const std::vector<DecodedTexture> decoded = next.get();
        decode_ahead(k + 1);
        if (Status done = upload_chunk(context, textures, decoded, chunks[k], images, averages); !done) return done;
    }
    return {};
}

float texture_anisotropy(VkPhysicalDeviceType type, float device_limit) {
    if (type == VK_PHYSICAL_DEVICE_TYPE_CPU) return 0.0f;
    return std::min(device_limit, 16.0f);
}

Result<VkSampler> create_texture_sampler(const VkContext& context) {
    LinearSamplerDesc desc;
    desc.max_anisotropy =
        texture_anisotropy(context.properties.deviceType, context.properties.limits.maxSamplerAnisotropy);
    desc.max_lod = 1000.0f;
    return create_linear_sampler(context, desc);
}

}  // namespace ilvo
