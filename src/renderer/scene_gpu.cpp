#include "renderer/scene_gpu.h"

#include <array>

#include "vk_context/one_shot.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// A device-local copy of `items`, or a null buffer when there are none.
template <class List>
Result<GpuBuffer> upload_list(const VkContext& context, const List& items, VkBufferUsageFlags usage) {
    if (items.empty()) return GpuBuffer{};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(items.data());
    return upload_to_device_buffer(context, {bytes, items.size() * sizeof(items[0])}, usage);
}

// Uploads `items` into `buffer`, then frees the list's memory.
template <class List>
Status move_to_gpu(const VkContext& context, List& items, VkBufferUsageFlags usage, GpuBuffer& buffer) {
    Result<GpuBuffer> uploaded = upload_list(context, items, usage);
    if (!uploaded) return std::move(uploaded).take_error();
    buffer = *uploaded;
    List().swap(items);
    return {};
}

Status upload_geometry(const VkContext& context, SceneRenderData& scene, SkinnedGeometry& skinned, SceneGpu& gpu) {
    if (Status s = move_to_gpu(context, scene.vertices, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, gpu.vertex_buffer); !s) {
        return s;
    }
    if (Status s = move_to_gpu(context, scene.indices, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, gpu.index_buffer); !s) {
        return s;
    }
    if (skinned.vertices.empty()) return {};
    if (Status s = move_to_gpu(context, skinned.vertices, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, gpu.skinned_vertex_buffer);
        !s) {
        return s;
    }
    if (Status s = move_to_gpu(context, skinned.skin_attributes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, gpu.skin_buffer);
        !s) {
        return s;
    }
    return move_to_gpu(context, skinned.indices, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, gpu.skinned_index_buffer);
}

Status fill_scene_gpu(const VkContext& context, SceneRenderData& scene, SkinnedGeometry& skinned,
                      std::optional<unsigned> processors, SceneGpu& gpu) {
    if (Status s = upload_geometry(context, scene, skinned, gpu); !s) return s;
    if (Status s = upload_textures(context, scene.textures, texture_decode_workers(processors), gpu.gpu_textures,
                                   gpu.texture_averages);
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
            images[binding] = {gpu.texture_sampler, gpu.gpu_textures[textures[binding]].view,
                               VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
            writes[binding].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            writes[binding].dstSet = gpu.material_sets[m];
            writes[binding].dstBinding = binding;
            writes[binding].descriptorCount = 1;
            writes[binding].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            writes[binding].pImageInfo = &images[binding];
        }
        vkUpdateDescriptorSets(context.device, 3, writes.data(), 0, nullptr);
    }
    return {};
}

void destroy_scene_gpu(const VkContext& context, SceneGpu& gpu) {
    // The sets go with their pool.
    if (gpu.material_pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(context.device, gpu.material_pool, nullptr);
    gpu.material_pool = VK_NULL_HANDLE;
    gpu.material_sets.clear();
    if (gpu.texture_sampler != VK_NULL_HANDLE) vkDestroySampler(context.device, gpu.texture_sampler, nullptr);
    gpu.texture_sampler = VK_NULL_HANDLE;
    for (GpuImage& image : gpu.gpu_textures) destroy_gpu_image(context, image);
    gpu.gpu_textures.clear();
    gpu.texture_averages.clear();
    destroy_gpu_buffer(context, gpu.vertex_buffer);
    destroy_gpu_buffer(context, gpu.index_buffer);
    destroy_gpu_buffer(context, gpu.skinned_vertex_buffer);
    destroy_gpu_buffer(context, gpu.skin_buffer);
    destroy_gpu_buffer(context, gpu.skinned_index_buffer);
}

}  // namespace ilvo
