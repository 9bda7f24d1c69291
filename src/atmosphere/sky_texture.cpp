/*
 * Turns a sky bake into a sampled Vulkan image. bake_game_sky times the CPU bake and flattens its
 * levels. bake_sky_texture then logs the bake, uploads every level through a host-visible staging
 * buffer in one one-shot command buffer, and creates a sampler. Any failure tears down what was
 * made via destroy_sky_texture.
 */
#include "atmosphere/sky_texture.h"

#include <chrono>
#include <cstring>

#include "atmosphere/sky_bake.h"
#include "atmosphere/sky_texels.h"
#include "common/console.h"
#include "common/processors.h"
#include "vk_context/image_barrier.h"
#include "vk_context/one_shot.h"
#include "vk_context/sampler.h"

namespace ilvo {
namespace {

void record_level_copies(VkCommandBuffer commands, const SkyTexture& sky, const SkyTexels& texels,
                         const GpuBuffer& staging) {
    const auto level_count = static_cast<std::uint32_t>(sky.bake.levels.size());
    // The copy below names the transfer-destination layout, so every mip level has to be in it
    // before the copy runs.
    change_image_layout(commands, sky.image.image, 0, level_count, NEW_TO_TRANSFER_DST);

    std::vector<VkBufferImageCopy> regions;
    for (std::uint32_t i = 0; i < level_count; ++i) {
        const SkyLevel& level = sky.bake.levels[i];
        VkBufferImageCopy region{};
        // The offsets come from flatten_sky_levels; the buffer row length and image height are
        // left at 0, which means each level is tightly packed.
        region.bufferOffset = texels.level_offsets[i];
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, i, 0, 1};
        region.imageExtent = {level.width, level.height, 1};
        regions.push_back(region);
    }
    vkCmdCopyBufferToImage(commands, staging.buffer, sky.image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, level_count,
                           regions.data());

    change_image_layout(commands, sky.image.image, 0, level_count, TRANSFER_DST_TO_SHADER);
}

Status upload_levels(const VkContext& context, SkyTexture& sky, const SkyTexels& texels) {
    // The image's mip chain matches the bake, because bake level i is width >> i by (width / 2) >>
    // i, the size Vulkan gives mip i.
    const SkyLevel& top = sky.bake.levels.front();
    GpuImageDesc desc;
    desc.width = top.width;
    desc.height = top.height;
    desc.mip_levels = static_cast<std::uint32_t>(sky.bake.levels.size());
    // Four 32-bit floats per texel, matching the r, g, b, 1 layout of SkyTexels.
    desc.format = VK_FORMAT_R32G32B32A32_SFLOAT;
    desc.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    Result<GpuImage> image = create_gpu_image(context, desc);
    if (!image) return std::move(image).take_error();
    sky.image = *image;

    const VkDeviceSize bytes = texels.floats.size() * sizeof(float);
    Result<GpuBuffer> staging =
        create_gpu_buffer(context, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                          VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!staging) return std::move(staging).take_error();
    // Host-coherent memory needs no explicit flush after this copy.
    std::memcpy(staging->mapped, texels.floats.data(), bytes);

    // The lambda's early returns still reach the destruction of the staging buffer below.
    Status uploaded = [&]() -> Status {
        Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
        if (!commands) return std::move(commands).take_error();
        record_level_copies(*commands, sky, texels, *staging);
        return end_one_shot_commands(context, *commands);
    }();
    destroy_gpu_buffer(context, *staging);
    return uploaded;
}

// Longitude wraps around; latitude stops at the poles.
Result<VkSampler> create_sky_sampler(const VkContext& context, std::uint32_t level_count) {
    LinearSamplerDesc desc;
    desc.address_u = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    desc.address_v = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    desc.address_w = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    // Level indices run from 0 to level_count - 1, so this bound lets the sampler reach the last
    // level.
    desc.max_lod = static_cast<float>(level_count);
    return create_linear_sampler(context, desc);
}

}  // namespace

TimedSkyBake bake_game_sky() {
    // The time covers the bake alone, not the flattening.
    const auto start = std::chrono::steady_clock::now();
    SkyBake bake = bake_sky(GAME_SKY, GAME_SKY_WIDTH, available_processors());
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    SkyTexels texels = flatten_sky_levels(bake.levels);
    return {std::move(bake), std::move(texels), elapsed.count()};
}

Result<SkyTexture> bake_sky_texture(const VkContext& context, TimedSkyBake baked) {
    SkyTexture sky;
    sky.bake = std::move(baked.bake);
    // Logged before the upload, so the line appears even when the upload fails.
    console_out(sky_baked_line(baked.milliseconds, sky.bake));

    Status made = upload_levels(context, sky, baked.texels);
    if (made) {
        Result<VkSampler> sampler = create_sky_sampler(context, static_cast<std::uint32_t>(sky.bake.levels.size()));
        if (sampler) {
            sky.sampler = *sampler;
        } else {
            made = std::move(sampler).take_error();
        }
    }
    // A failure in either step destroys whatever part of the texture exists before the error is
    // returned.
    if (!made) {
        destroy_sky_texture(context, sky);
        return std::move(made).take_error();
    }
    return sky;
}

void destroy_sky_texture(const VkContext& context, SkyTexture& sky) {
    if (sky.sampler != VK_NULL_HANDLE) vkDestroySampler(context.device, sky.sampler, nullptr);
    // Resetting the handle makes a repeated destroy skip the sampler.
    sky.sampler = VK_NULL_HANDLE;
    destroy_gpu_image(context, sky.image);
}

}  // namespace ilvo
