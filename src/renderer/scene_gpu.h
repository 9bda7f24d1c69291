#pragma once
// The generated scene on the GPU: its geometry in device-local buffers,
// every texture of its table as a mipmapped image with one sampler for all,
// and one descriptor set per material binding its three textures. Made at
// start-up (the upload before the renderer, the descriptors by it) and
// released at shutdown once the device is idle.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.h"
#include "renderer/skinned_geometry.h"
#include "renderer/texture_upload.h"
#include "scene/render_data.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// A buffer is left null when the list it would hold is empty: Vulkan has no
// empty buffers, and nothing draws from one.
struct SceneGpu {
    GpuBuffer vertex_buffer;
    GpuBuffer index_buffer;
    GpuBuffer skinned_vertex_buffer;
    GpuBuffer skin_buffer;
    GpuBuffer skinned_index_buffer;
    std::vector<GpuImage> gpu_textures;            // by texture index
    std::vector<TextureAverage> texture_averages;  // by texture index
    std::vector<VkDeviceMemory> texture_blocks;    // the memory the textures live in, a block per upload chunk
    VkSampler texture_sampler = VK_NULL_HANDLE;
    VkDescriptorPool material_pool = VK_NULL_HANDLE;  // none without materials
    std::vector<VkDescriptorSet> material_sets;       // by material index
};

// Moves the geometry into GPU buffers (emptying the scene's and the
// characters' lists) while it decodes and uploads every texture on
// `processors` threads (at least 2), then makes the sampler. On failure everything made so
// far is released again.
Result<SceneGpu> upload_scene(const VkContext& context, SceneRenderData& scene, SkinnedGeometry& skinned,
                              std::optional<unsigned> processors);

// One descriptor set per material with `layout`: bindings 0, 1 and 2 are its
// albedo, normal and ARM textures with the scene's sampler. Sets made before
// are released first, so a new renderer can take the scene over.
Status create_scene_descriptors(const VkContext& context, std::span<const SceneMaterial> materials,
                                VkDescriptorSetLayout layout, SceneGpu& gpu);

// Releases whatever exists, in reverse order of making; the device must be idle.
void destroy_scene_gpu(const VkContext& context, SceneGpu& gpu);

}  // namespace ilvo
