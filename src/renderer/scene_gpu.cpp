/*
 * Uploads the scene's static and skinned geometry into five GPU buffers and its textures into
 * images, then makes the texture sampler; separately, it makes the material descriptor sets for a
 * renderer. Each buffer passes through three steps: begin_buffer_fill, then write_buffer_fill on a
 * thread of its own while the textures upload on the calling thread, then finish_buffer_fill once
 * both are done. The fills are destroyed whatever the outcome. On success the CPU copies of the
 * geometry are released; on failure upload_scene frees the partly filled SceneGpu.
 */
#include "renderer/scene_gpu.h"

#include <array>
#include <future>

#include "vk_context/one_shot.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// One list of the geometry on its way to a buffer of the SceneGpu.
struct GeometryList {
    // A byte view into the scene's or the skinned geometry's own vector, not a copy.
    std::span<const std::uint8_t> bytes;
    VkBufferUsageFlags usage = 0;
    // The pointer to member picks which SceneGpu buffer the finished fill lands in, so the begin,
    // write and finish loops share one table.
    GpuBuffer SceneGpu::*buffer = nullptr;
};

// Static vertices, static indices, skinned vertices, skin attributes and skinned indices, in
// geometry_lists' order.
constexpr std::size_t GEOMETRY_LISTS = 5;

// Views a container's storage as raw bytes, for example 100 elements of 32 bytes give 3200 bytes.
// An empty container gives 0 bytes, which the loops below skip. sizeof(items[0]) is not evaluated,
// so it is fine on an empty container.
template <class List>
std::span<const std::uint8_t> list_bytes(const List& items) {
    return {reinterpret_cast<const std::uint8_t*>(items.data()), items.size() * sizeof(items[0])};
}

std::array<GeometryList, GEOMETRY_LISTS> geometry_lists(const SceneRenderData& scene, const SkinnedGeometry& skinned) {
    return {{
        {list_bytes(scene.vertices), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, &SceneGpu::vertex_buffer},
        {list_bytes(scene.indices), VK_BUFFER_USAGE_INDEX_BUFFER_BIT, &SceneGpu::index_buffer},
        {list_bytes(skinned.vertices), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, &SceneGpu::skinned_vertex_buffer},
        {list_bytes(skinned.skin_attributes), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, &SceneGpu::skin_buffer},
        {list_bytes(skinned.indices), VK_BUFFER_USAGE_INDEX_BUFFER_BIT, &SceneGpu::skinned_index_buffer},
    }};
}

using GeometryFills = std::array<BufferFill, GEOMETRY_LISTS>;

// An empty list gets no fill: its buffer stays null.
Status begin_geometry(const VkContext& context, const std::array<GeometryList, GEOMETRY_LISTS>& lists,
                      GeometryFills& fills) {
    for (std::size_t k = 0; k < lists.size(); ++k) {
        if (lists[k].bytes.empty()) continue;
        Result<BufferFill> fill = begin_buffer_fill(context, lists[k].bytes.size(), lists[k].usage);
        // A failure at list k leaves the fills already begun in `fills`, for the caller to
        // destroy.
        if (!fill) return std::move(fill).take_error();
        fills[k] = *fill;
    }
    return {};
}

// Runs on the writer thread and only reads `lists` and `fills`.
void write_geometry(const std::array<GeometryList, GEOMETRY_LISTS>& lists, const GeometryFills& fills) {
    for (std::size_t k = 0; k < lists.size(); ++k) {
        if (!lists[k].bytes.empty()) write_buffer_fill(fills[k], lists[k].bytes);
    }
}

Status finish_geometry(const VkContext& context, const std::array<GeometryList, GEOMETRY_LISTS>& lists,
                       GeometryFills& fills, SceneGpu& gpu) {
    for (std::size_t k = 0; k < lists.size(); ++k) {
        if (lists[k].bytes.empty()) continue;
        Result<GpuBuffer> finished = finish_buffer_fill(context, fills[k]);
        if (!finished) return std::move(finished).take_error();
        // A failure part way through leaves the finished buffers already stored in `gpu`, for
        // destroy_scene_gpu.
        gpu.*lists[k].buffer = *finished;
    }
    return {};
}

template <class List>
void release(List& items) {
    // Swapping with an empty temporary frees the storage, which clear() would keep.
    List().swap(items);
}

// The geometry's bytes are written on a thread of their own while the
// textures go up on this one: the copy of the city's geometry and the
// textures' decoding and GPU work no longer wait for each other.
Status upload_geometry_and_textures(const VkContext& context, SceneRenderData& scene, SkinnedGeometry& skinned,
                                    unsigned workers, SceneGpu& gpu) {
    // The lists point into `scene` and `skinned`, so those vectors must not change or be released
    // until finish_geometry is done.
    const std::array<GeometryList, GEOMETRY_LISTS> lists = geometry_lists(scene, skinned);
    GeometryFills fills{};
    Status status = begin_geometry(context, lists, fills);
    if (status) {
        // std::cref passes references, so the thread reads these arrays rather than copies.
        // written.get() below keeps both arrays alive until the thread ends.
        std::future<void> written = std::async(std::launch::async, write_geometry, std::cref(lists), std::cref(fills));
        UploadedTextures textures;
        status = upload_textures(context, scene.textures, workers, textures);
        // Whatever upload_textures produced is moved into `gpu` even on failure, so
        // destroy_scene_gpu frees it along with the rest.
        gpu.gpu_textures = std::move(textures.images);
        gpu.texture_averages = std::move(textures.averages);
        gpu.texture_blocks = std::move(textures.blocks);
        // Called on every path through this block, so the writer has finished before the fills are
        // finished or destroyed.
        written.get();
    }
    if (status) status = finish_geometry(context, lists, fills, gpu);
    // Runs on success and on failure. The buffers finish_geometry took out are already in `gpu`.
    for (BufferFill& fill : fills) destroy_buffer_fill(context, fill);
    if (!status) return status;
    // Released only after success. On failure the CPU geometry stays intact.
    release(scene.vertices);
    release(scene.indices);
    release(skinned.vertices);
    release(skinned.skin_attributes);
    release(skinned.indices);
    return {};
}

Status fill_scene_gpu(const VkContext& context, SceneRenderData& scene, SkinnedGeometry& skinned,
                      std::optional<unsigned> processors, SceneGpu& gpu) {
    if (Status s =
            upload_geometry_and_textures(context, scene, skinned, texture_decode_workers(processors), gpu);
        !s) {
        return s;
    }
    Result<VkSampler> sampler = create_texture_sampler(context);
    if (!sampler) return std::move(sampler).take_error();
    gpu.texture_sampler = *sampler;
    return {};
}

}  // namespace

Result<SceneGpu> upload_scene(const VkContext& context, SceneRenderData& scene, SkinnedGeometry& skinned,
                              std::optional<unsigned> processors) {
    SceneGpu gpu;
    if (Status s = fill_scene_gpu(context, scene, skinned, processors, gpu); !s) {
        destroy_scene_gpu(context, gpu);
        return std::move(s).take_error();
    }
    return gpu;
}

Status create_scene_descriptors(const VkContext& context, std::span<const SceneMaterial> materials,
                                VkDescriptorSetLayout layout, SceneGpu& gpu) {
    // Sets made for an earlier renderer go with their pool.
    if (gpu.material_pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(context.device, gpu.material_pool, nullptr);
    gpu.material_pool = VK_NULL_HANDLE;
    gpu.material_sets.clear();
    // A pool for no sets is no valid pool: without materials there is nothing to make.
    if (materials.empty()) return {};
    // Each material needs three combined image samplers. For example, 40 materials give a pool of
    // 40 sets and 120 descriptors.
    const auto count = static_cast<std::uint32_t>(materials.size());
    const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 3 * count};
    VkDescriptorPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    pool.maxSets = count;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    if (Status s = vk_check(vkCreateDescriptorPool(context.device, &pool, nullptr, &gpu.material_pool)); !s) {
        return s;
    }

    // Starts with null entries, so an allocation failure at m leaves the later entries null. Every
    // set allocated so far goes with the pool.
    gpu.material_sets.assign(materials.size(), VK_NULL_HANDLE);
    for (std::size_t m = 0; m < materials.size(); ++m) {
        VkDescriptorSetAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
        allocate.descriptorPool = gpu.material_pool;
        allocate.descriptorSetCount = 1;
        allocate.pSetLayouts = &layout;
        if (Status s = vk_check(vkAllocateDescriptorSets(context.device, &allocate, &gpu.material_sets[m])); !s) {
            return s;
        }
        const SceneMaterial& material = materials[m];
        const std::array<std::uint32_t, 3> textures{material.albedo_texture, material.normal_texture,
                                                    material.arm_texture};
        std::array<VkDescriptorImageInfo, 3> images{};
        std::array<VkWriteDescriptorSet, 3> writes{};
        for (std::uint32_t binding = 0; binding < 3; ++binding) {
            // Binding 0 takes the albedo texture, 1 the normal texture and 2 the ARM texture, all
            // through the one texture sampler and in SHADER_READ_ONLY layout. The material's
            // texture numbers index gpu_textures.
            images[binding] = {gpu.texture_sampler, gpu.gpu_textures[textures[binding]].view,
                               VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
            writes[binding].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[binding].dstSet = gpu.material_sets[m];
            writes[binding].dstBinding = binding;
            writes[binding].descriptorCount = 1;
            writes[binding].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            writes[binding].pImageInfo = &images[binding];
        }
        // One update call per set writes all three bindings.
        vkUpdateDescriptorSets(context.device, 3, writes.data(), 0, nullptr);
    }
    return {};
}

void destroy_scene_gpu(const VkContext& context, SceneGpu& gpu) {
    // The sets go with their pool.
    if (gpu.material_pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(context.device, gpu.material_pool, nullptr);
    // Nulled and cleared so that a later create_scene_descriptors or a second destroy does not
    // meet the freed pool.
    gpu.material_pool = VK_NULL_HANDLE;
    gpu.material_sets.clear();
    if (gpu.texture_sampler != VK_NULL_HANDLE) vkDestroySampler(context.device, gpu.texture_sampler, nullptr);
    gpu.texture_sampler = VK_NULL_HANDLE;
    for (GpuImage& image : gpu.gpu_textures) destroy_gpu_image(context, image);
    gpu.gpu_textures.clear();
    for (VkDeviceMemory block : gpu.texture_blocks) vkFreeMemory(context.device, block, nullptr);
    gpu.texture_blocks.clear();
    gpu.texture_averages.clear();
    destroy_gpu_buffer(context, gpu.vertex_buffer);
    destroy_gpu_buffer(context, gpu.index_buffer);
    destroy_gpu_buffer(context, gpu.skinned_vertex_buffer);
    destroy_gpu_buffer(context, gpu.skin_buffer);
    destroy_gpu_buffer(context, gpu.skinned_index_buffer);
}

}  // namespace ilvo
