/*
 * Creates the descriptor set layouts, the per-frame descriptor pool and, for each frame in flight,
 * a mapped uniform buffer, a mapped joint buffer and a frame descriptor set. The frame set's seven
 * bindings are filled in two steps. create_frame writes the uniforms, shadow atlas, joints and sky
 * at bindings 0 to 3, and write_target_descriptors writes the depth, raw AO and blurred AO targets
 * at 4 to 6. Binding numbers must therefore agree between create_frame_set_layout and both
 * writers. Each creating function returns the first Vulkan failure as its error and stops there.
 */
#include "renderer/frame_resources.h"

#include <array>

#include "renderer/render_targets.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// Host-visible, coherent memory lets the CPU write uniforms and joints with memcpy each frame
// without flushing.
constexpr VkMemoryPropertyFlags MAPPED = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

// On failure the Vulkan result becomes the error and no layout is returned.
Result<VkDescriptorSetLayout> create_set_layout(const VkContext& context,
                                                std::span<const VkDescriptorSetLayoutBinding> bindings) {
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<std::uint32_t>(bindings.size());
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateDescriptorSetLayout(context.device, &info, nullptr, &layout);
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    return layout;
}

Result<VkDescriptorSetLayout> create_frame_set_layout(const VkContext& context) {
    constexpr VkShaderStageFlags both = VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT;
    constexpr VkDescriptorType image = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    // Binding 0 is read by both vertex and fragment stages, binding 2 by the vertex stage only,
    // and the five image samplers by the fragment stage.
    const std::array<VkDescriptorSetLayoutBinding, 7> bindings{{
        {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, both, nullptr},
        {1, image, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_VERTEX_BIT, nullptr},
        {3, image, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {4, image, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {5, image, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {6, image, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    }};
    return create_set_layout(context, bindings);
}

Result<VkDescriptorSetLayout> create_material_set_layout(const VkContext& context) {
    std::array<VkDescriptorSetLayoutBinding, 3> bindings{};
    // Three fragment-stage image samplers at bindings 0, 1 and 2.
    for (std::uint32_t b = 0; b < 3; ++b) {
        bindings[b] = {b, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
    }
    return create_set_layout(context, bindings);
}

Result<VkDescriptorPool> create_frame_pool(const VkContext& context) {
    // Each frame set takes one uniform buffer, five image samplers and one storage buffer, so
    // these counts hold exactly two frame sets.
    const std::array<VkDescriptorPoolSize, 3> sizes{{
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 2},
        {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 10},
        {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 2},
    }};
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    // One set per frame in flight.
    info.maxSets = FRAMES_IN_FLIGHT;
    info.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
    info.pPoolSizes = sizes.data();
    VkDescriptorPool pool = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateDescriptorPool(context.device, &info, nullptr, &pool); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return pool;
}

// The write keeps a pointer to image, which must stay alive until vkUpdateDescriptorSets runs.
VkWriteDescriptorSet image_write(VkDescriptorSet set, std::uint32_t binding, const VkDescriptorImageInfo& image) {
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    return write;
}

// Like image_write, the write points at buffer, which must outlive the update call.
VkWriteDescriptorSet buffer_write(VkDescriptorSet set, std::uint32_t binding, VkDescriptorType type,
                                  const VkDescriptorBufferInfo& buffer) {
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.dstBinding = binding;
    write.descriptorCount = 1;
    write.descriptorType = type;
    write.pBufferInfo = &buffer;
    return write;
}

// If a later step fails, the buffers created before it are already stored in frame.
Status create_frame(Renderer& renderer, const VkContext& context, FrameResources& frame) {
    Result<GpuBuffer> uniforms =
        create_gpu_buffer(context, sizeof(FrameUniforms), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, MAPPED);
    if (!uniforms) return std::move(uniforms).take_error();
    frame.uniforms = *uniforms;
    // Sized for MAX_JOINTS matrices, the limit that prepare_frame_data clamps uploads to.
    Result<GpuBuffer> joints =
        create_gpu_buffer(context, VkDeviceSize{MAX_JOINTS} * sizeof(Mat4), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, MAPPED);
    if (!joints) return std::move(joints).take_error();
    frame.joints = *joints;

    VkDescriptorSetAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocate.descriptorPool = renderer.frame_pool;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &renderer.frame_set_layout;
    if (Status s = vk_check(vkAllocateDescriptorSets(context.device, &allocate, &frame.frame_set)); !s) return s;

    const VkDescriptorBufferInfo uniform_info{frame.uniforms.buffer, 0, sizeof(FrameUniforms)};
    // The shadow atlas is bound as SHADER_READ_ONLY_OPTIMAL, the layout that
    // record_kept_shadow_copy returns it to.
    const VkDescriptorImageInfo shadow_info{renderer.shadow_sampler, renderer.shadow_atlas.view,
                                            VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    // VK_WHOLE_SIZE binds the joint buffer from offset 0 to its end.
    const VkDescriptorBufferInfo joint_info{frame.joints.buffer, 0, VK_WHOLE_SIZE};
    const VkDescriptorImageInfo sky_info{renderer.sky.sampler, renderer.sky.image.view,
                                         VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    const std::array<VkWriteDescriptorSet, 4> writes{
        buffer_write(frame.frame_set, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, uniform_info),
        image_write(frame.frame_set, 1, shadow_info),
        buffer_write(frame.frame_set, 2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, joint_info),
        image_write(frame.frame_set, 3, sky_info),
    };
    // Bindings 4 to 6 are left for write_target_descriptors.
    vkUpdateDescriptorSets(context.device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    return {};
}

}  // namespace

// The frame layout is stored before the material layout is made, so a material failure still
// leaves the frame layout in renderer.
Status create_set_layouts(Renderer& renderer, const VkContext& context) {
    Result<VkDescriptorSetLayout> frame_layout = create_frame_set_layout(context);
    if (!frame_layout) return std::move(frame_layout).take_error();
    renderer.frame_set_layout = *frame_layout;
    Result<VkDescriptorSetLayout> material_layout = create_material_set_layout(context);
    if (!material_layout) return std::move(material_layout).take_error();
    renderer.material_set_layout = *material_layout;
    return {};
}

// Needs renderer.frame_set_layout, the shadow atlas, the sky and the render targets to exist. The
// pool is made before the frames allocate from it, and the target descriptors are written only
// once every frame set exists.
Status create_frame_resources(Renderer& renderer, const VkContext& context) {
    Result<VkSampler> sampler = create_target_sampler(context);
    if (!sampler) return std::move(sampler).take_error();
    renderer.target_sampler = *sampler;
    Result<VkDescriptorPool> pool = create_frame_pool(context);
    if (!pool) return std::move(pool).take_error();
    renderer.frame_pool = *pool;
    for (FrameResources& frame : renderer.frames) {
        if (Status s = create_frame(renderer, context, frame); !s) return s;
    }
    write_target_descriptors(renderer, context);
    return {};
}

void write_target_descriptors(Renderer& renderer, const VkContext& context) {
    constexpr VkImageLayout read = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    const RenderTargets& t = renderer.targets;
    const VkDescriptorImageInfo depth{renderer.target_sampler, t.sampled_depth.view, read};
    const VkDescriptorImageInfo raw{renderer.target_sampler, t.raw_ao.view, read};
    const VkDescriptorImageInfo blurred{renderer.target_sampler, t.blurred_ao.view, read};
    for (const FrameResources& frame : renderer.frames) {
        const std::array<VkWriteDescriptorSet, 3> writes{
            image_write(frame.frame_set, 4, depth),
            image_write(frame.frame_set, 5, raw),
            image_write(frame.frame_set, 6, blurred),
        };
        vkUpdateDescriptorSets(context.device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
    }
}

}  // namespace ilvo
