/*
 * Puts a scene's textures on the GPU as sampled images, in chunks. Each chunk is decoded on worker
 * threads while the chunk before it is uploaded. upload_textures first sizes the per-index result
 * vectors, then upload_chunks hands each decoded chunk to upload_chunk. upload_chunk grows the
 * shared staging buffer, allocates the chunk's images in one memory block and records every
 * texture's copy and mip blits into one one-shot command buffer. The staging buffer lives only as
 * long as upload_textures and is destroyed whatever the outcome. Two small helpers pick the
 * sampler's anisotropy and build the sampler.
 */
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
    // Runs levels - 1 times, so a one-level (1 x 1) image skips it and only the final transition
    // runs. With three levels, k takes 0 then 1: level 0 blits into level 1, then level 1 into
    // level 2.
    for (std::uint32_t k = 0; k + 1 < levels; ++k) {
        // Level k was last written as a transfer destination, by the copy or the previous blit.
        // Only this one level becomes a source, so level k + 1 stays a destination for the blit.
        change_image_layout(commands, image, k, 1, TRANSFER_DST_TO_SRC);
        VkImageBlit blit{};
        blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, k, 0, 1};
        // srcOffsets[1] is the far corner of the region, so the whole of level k is read and
        // scaled into the whole of level k + 1.
        blit.srcOffsets[1] = {static_cast<std::int32_t>(mip_side(width, k)),
                              static_cast<std::int32_t>(mip_side(height, k)), 1};
        blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, k + 1, 0, 1};
        blit.dstOffsets[1] = {static_cast<std::int32_t>(mip_side(width, k + 1)),
                              static_cast<std::int32_t>(mip_side(height, k + 1)), 1};
        vkCmdBlitImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, image,
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &blit, VK_FILTER_LINEAR);
        // Level k is never touched again once it has been read, so it can go to shader reads now.
        change_image_layout(commands, image, k, 1, TRANSFER_SRC_TO_SHADER);
    }
    // The last level was only ever a blit or copy destination, so it needs a different transition
    // from the others.
    change_image_layout(commands, image, levels - 1, 1, TRANSFER_DST_TO_SHADER);
}

// One staging buffer serves every chunk: made for the first, grown only
// when a later chunk needs more, so its pages are faulted in once, on huge
// pages where the system allows.
Status fit_staging(const VkContext& context, VkDeviceSize bytes, GpuBuffer& staging) {
    // A null handle means no chunk has been staged yet. A large enough buffer is kept as it is.
    if (staging.buffer != VK_NULL_HANDLE && staging.size >= bytes) return {};
    // Replacing the buffer is harmless here: upload_chunk waits for each chunk's commands, so
    // nothing still reads the old buffer.
    destroy_gpu_buffer(context, staging);
    Result<GpuBuffer> made =
        create_gpu_buffer(context, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!made) return std::move(made).take_error();
    staging = *made;
    advise_huge_pages(staging.mapped, static_cast<std::size_t>(bytes));
    return {};
}

// The images of one decoded chunk, in one block of memory; they and the
// block are handed to `images` and `blocks` at once.
Status create_chunk_images(const VkContext& context, std::span<const SceneTexture> textures,
                           const std::vector<DecodedTexture>& decoded, TextureChunk chunk,
                           std::vector<GpuImage>& images, std::vector<VkDeviceMemory>& blocks) {
    std::vector<GpuImageDesc> descs;
    for (std::uint32_t i = chunk.first; i < chunk.end; ++i) {
        // decoded holds only this chunk, so it is indexed relative to chunk.first, while textures
        // is indexed by global index.
        descs.push_back(texture_image_desc(decoded[i - chunk.first], textures[i].srgb != 0));
    }
    Result<ImageBlock> block = create_image_block(context, descs);
    if (!block) return std::move(block).take_error();
    // Writes into slots that upload_textures already sized to the full texture count.
    for (std::uint32_t i = chunk.first; i < chunk.end; ++i) images[i] = block->images[i - chunk.first];
    // Each chunk adds exactly one block, which destroy_uploaded_textures frees after the images in
    // it.
    blocks.push_back(block->memory);
    return {};
}

// Records the uploads of one decoded chunk in one command buffer and waits for them.
Status upload_chunk(const VkContext& context, std::span<const SceneTexture> textures,
                    const std::vector<DecodedTexture>& decoded, TextureChunk chunk, GpuBuffer& staging,
                    UploadedTextures& uploaded) {
    VkDeviceSize bytes = 0;
    // The total must match the offsets advanced in the loop below. For a 64 x 64 texture (16384
    // bytes) and a pixel-less one (4 bytes), the total is 16388 and the offsets are 0 and 16384.
    for (const DecodedTexture& texture : decoded) bytes += texture_staging_bytes(texture);
    if (Status fitted = fit_staging(context, bytes, staging); !fitted) return fitted;
    // Images are created before recording begins, because the copies need their handles.
    if (Status made = create_chunk_images(context, textures, decoded, chunk, uploaded.images, uploaded.blocks); !made) {
        return made;
    }
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
    if (!commands) return std::move(commands).take_error();
    VkDeviceSize offset = 0;
    for (std::uint32_t i = chunk.first; i < chunk.end; ++i) {
        const DecodedTexture& texture = decoded[i - chunk.first];
        record_texture_upload(*commands, uploaded.images[i].image, texture, staging, offset);
        offset += texture_staging_bytes(texture);
        // Textures without an average keep the default TextureAverage that upload_textures
        // assigned.
        if (texture.average) uploaded.averages[i] = {1, *texture.average};
    }
    // Ending waits for the GPU, which lets the next chunk overwrite the staging buffer.
    if (Status submitted = end_one_shot_commands(context, *commands); !submitted) return submitted;
    console_out(fmt::format("Textures: {} / {}", chunk.end, textures.size()));
    return {};
}

// Every chunk's uploads, each chunk decoded while the one before goes up.
Status upload_chunks(const VkContext& context, std::span<const SceneTexture> textures, unsigned workers,
                     GpuBuffer& staging, UploadedTextures& uploaded) {
    const std::vector<TextureChunk> chunks = texture_chunks(static_cast<std::uint32_t>(textures.size()), workers);
    // The next chunk decodes on its own threads while the GPU copies this one
    // and blits its mip chains: neither waits for the other. At most two
    // chunks of pixels are alive at once.
    std::future<std::vector<DecodedTexture>> next;
    // Out-of-range k launches nothing. With no chunks at all, the loop never runs, so get() is
    // never called on an empty future.
    const auto decode_ahead = [&](std::size_t k) {
        if (k >= chunks.size()) return;
        next =
            std::async(std::launch::async, decode_textures_parallel, workers, chunks[k].first, chunks[k].end, textures);
    };
    decode_ahead(0);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        // Blocks until this chunk's decode finishes, and rethrows any exception the decoder threw.
        const std::vector<DecodedTexture> decoded = next.get();
        // The next decode starts only after this get(), which keeps at most one decode in flight.
        decode_ahead(k + 1);
        if (Status done = upload_chunk(context, textures, decoded, chunks[k], staging, uploaded); !done) {
            // On an early return, destroying the pending std::async future blocks until that
            // decode finishes.
            return done;
        }
    }
    return {};
}

}  // namespace

VkDeviceSize texture_staging_bytes(const DecodedTexture& texture) {
    // A texture without pixels stages the 4 RGBA8 bytes of its single colour.
    return texture.pixels.empty() ? VkDeviceSize{4} : texture.pixels.size();
}

GpuImageDesc texture_image_desc(const DecodedTexture& texture, bool srgb) {
    const bool has_pixels = !texture.pixels.empty();
    GpuImageDesc desc;
    desc.width = has_pixels ? texture.width : 1;
    desc.height = has_pixels ? texture.height : 1;
    desc.mip_levels = mip_level_count(desc.width, desc.height);
    desc.format = srgb ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM;
    // TRANSFER_SRC is needed because every level except the last is read by a blit.
    desc.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    return desc;
}

void record_texture_upload(VkCommandBuffer commands, VkImage image, const DecodedTexture& texture,
                           const GpuBuffer& staging, VkDeviceSize offset) {
    const std::array<std::uint8_t, 4> color = color_bytes(texture.color);
    const bool has_pixels = !texture.pixels.empty();
    // The span may point at the local color array, which is only read by the memcpy below.
    const std::span<const std::uint8_t> pixels = has_pixels ? std::span<const std::uint8_t>(texture.pixels) : color;
    const std::uint32_t width = has_pixels ? texture.width : 1;
    const std::uint32_t height = has_pixels ? texture.height : 1;
    const std::uint32_t levels = mip_level_count(width, height);
    // The host copy happens now, while the GPU copy runs only when the commands are submitted.
    std::memcpy(static_cast<std::uint8_t*>(staging.mapped) + offset, pixels.data(), pixels.size());

    // All levels move to TRANSFER_DST together, since each lower level is written by a blit.
    change_image_layout(commands, image, 0, levels, NEW_TO_TRANSFER_DST);
    VkBufferImageCopy region{};
    region.bufferOffset = offset;
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // bufferRowLength and bufferImageHeight stay 0, so Vulkan reads the staged pixels as tightly
    // packed.
    region.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(commands, staging.buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    record_mip_chain(commands, image, width, height, levels);
}

Status upload_textures(const VkContext& context, std::span<const SceneTexture> textures, unsigned workers,
                       UploadedTextures& uploaded) {
    // Every index gets a default slot first, so indices that are never reached because of an error
    // stay empty.
    uploaded.images.assign(textures.size(), GpuImage{});
    uploaded.averages.assign(textures.size(), TextureAverage{});
    uploaded.blocks.clear();
    GpuBuffer staging;
    const Status status = upload_chunks(context, textures, workers, staging, uploaded);
    destroy_gpu_buffer(context, staging);
    return status;
}

void destroy_uploaded_textures(const VkContext& context, UploadedTextures& uploaded) {
    for (GpuImage& image : uploaded.images) destroy_gpu_image(context, image);
    for (VkDeviceMemory block : uploaded.blocks) vkFreeMemory(context.device, block, nullptr);
    uploaded = UploadedTextures{};
}

float texture_anisotropy(VkPhysicalDeviceType type, float device_limit) {
    if (type == VK_PHYSICAL_DEVICE_TYPE_CPU) return 0.0f;
    return std::min(device_limit, 16.0f);
}

Result<VkSampler> create_texture_sampler(const VkContext& context) {
    LinearSamplerDesc desc;
    desc.max_anisotropy =
        texture_anisotropy(context.properties.deviceType, context.properties.limits.maxSamplerAnisotropy);
    // Set far above any real level count, so the sampler never stops short of an image's smallest
    // mip.
    desc.max_lod = 1000.0f;
    return create_linear_sampler(context, desc);
}

}  // namespace ilvo
