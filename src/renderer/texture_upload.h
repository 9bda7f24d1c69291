#pragma once
// Decoded textures onto the GPU: each becomes a sampled RGBA8 image whose
// mip chain the GPU makes by blits, in one command buffer per chunk of
// textures. A texture without pixels becomes a 1 x 1 image of its colour.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.h"
#include "renderer/texture_average.h"
#include "renderer/texture_decode.h"
#include "scene/geometry.h"
#include "scene/render_data.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// Bytes a texture takes in a staging buffer: its pixels, or its one colour.
VkDeviceSize texture_staging_bytes(const DecodedTexture& texture);

// The image a texture goes into: its size (1 x 1 without pixels) with a
// full mip chain, R8G8B8A8_SRGB or _UNORM.
GpuImageDesc texture_image_desc(const DecodedTexture& texture, bool srgb);

// Writes the texture into `staging` at `offset` (a multiple of 4 with
// texture_staging_bytes free behind it) and records into `commands` the
// copy into level 0 of `image` (new, made from texture_image_desc) and the
// blits down its mip chain; every level ends in SHADER_READ_ONLY_OPTIMAL.
// The staging buffer must live until the commands have run.
void record_texture_upload(VkCommandBuffer commands, VkImage image, const DecodedTexture& texture,
                           const GpuBuffer& staging, VkDeviceSize offset);

// The scene's textures on the GPU: one image and one average per texture,
// by index, and the blocks of memory the images live in, one per chunk.
struct UploadedTextures {
    std::vector<GpuImage> images;
    std::vector<TextureAverage> averages;
    std::vector<VkDeviceMemory> blocks;
};

// The scene's textures, decoded and uploaded in chunks of twice `workers`,
// each chunk one submission from one staging buffer that every chunk
// reuses, while the next chunk decodes, printing
// "Textures: {end} / {count}" after each. On failure the images and blocks
// made so far are already in `uploaded`.
Status upload_textures(const VkContext& context, std::span<const SceneTexture> textures, unsigned workers,
                       UploadedTextures& uploaded);

// Destroys the images, then frees their blocks.
void destroy_uploaded_textures(const VkContext& context, UploadedTextures& uploaded);

// The material textures' anisotropy: up to 16, as far as the device goes,
// and none on a CPU device. A software rasteriser such as lavapipe pays for
// every anisotropic tap in full: with 16 taps a frame of the city takes tens
// of seconds there instead of about one.
float texture_anisotropy(VkPhysicalDeviceType type, float device_limit);

// Trilinear and anisotropic (see texture_anisotropy), repeating.
Result<VkSampler> create_texture_sampler(const VkContext& context);

}  // namespace ilvo
