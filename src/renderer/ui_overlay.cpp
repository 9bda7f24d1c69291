/*
 * Builds the overlay's Vulkan objects and records its per-frame draw. build_overlay runs its steps
 * in order: upload the one-channel atlas, create a sampler and a single descriptor set pointing at
 * the atlas view, build a pipeline whose layout uses that set layout, then create one mapped
 * vertex buffer per frame slot. Each step uses handles made by the step before it.
 * create_ui_overlay builds into a local UiOverlay and copies it into the renderer only on full
 * success, otherwise tearing down whatever was created. record_ui_overlay copies the frame's
 * vertices straight into mapped memory and pushes the screen size for the vertex shader.
 */
#include "renderer/ui_overlay.h"

#include <cstring>

#include "renderer/pipelines.h"
#include "renderer/renderer.h"
#include "shaders/embedded_shaders.h"
#include "vk_context/image_barrier.h"
#include "vk_context/one_shot.h"
#include "vk_context/shader_module.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// Host-coherent mapped memory lets the code memcpy into it without flushing.
constexpr VkMemoryPropertyFlags MAPPED = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

Status upload_atlas(const VkContext& context, const AtlasPixels& atlas, UiOverlay& overlay) {
    GpuImageDesc desc;
    desc.width = atlas.width;
    desc.height = atlas.height;
    desc.format = VK_FORMAT_R8_UNORM;
    desc.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    Result<GpuImage> image = create_gpu_image(context, desc);
    if (!image) return std::move(image).take_error();
    // The image is stored before anything else can fail, so the caller's cleanup still destroys it
    // on a later error.
    overlay.atlas = *image;

    Result<GpuBuffer> staging =
        create_gpu_buffer(context, atlas.coverage.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, MAPPED);
    if (!staging) return std::move(staging).take_error();
    std::memcpy(staging->mapped, atlas.coverage.data(), atlas.coverage.size());
    // A lambda keeps every exit path after staging's creation running through the
    // destroy_gpu_buffer call below.
    Status copied = [&]() -> Status {
        Result<VkCommandBuffer> commands = begin_one_shot_commands(context);
        if (!commands) return std::move(commands).take_error();
        change_image_layout(*commands, overlay.atlas.image, 0, 1, NEW_TO_TRANSFER_DST);
        VkBufferImageCopy region{};
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        // bufferOffset and row length stay 0, which matches AtlasPixels' tightly packed rows.
        region.imageExtent = {atlas.width, atlas.height, 1};
        vkCmdCopyBufferToImage(*commands, staging->buffer, overlay.atlas.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                               &region);
        change_image_layout(*commands, overlay.atlas.image, 0, 1, TRANSFER_DST_TO_SHADER);
        return end_one_shot_commands(context, *commands);
    }();
    // Reached only after the one-shot commands have ended or failed, so no copy still reads the
    // buffer.
    destroy_gpu_buffer(context, *staging);
    return copied;
}

Status create_atlas_set(const VkContext& context, UiOverlay& overlay) {
    VkSamplerCreateInfo sampler{};
    sampler.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    sampler.magFilter = VK_FILTER_LINEAR;
    sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    // Clamping stops linear filtering at the atlas border from blending in texels from the
    // opposite edge.
    sampler.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    if (Status s = vk_check(vkCreateSampler(context.device, &sampler, nullptr, &overlay.sampler)); !s) return s;

    // Binding 0 is a single combined image sampler, visible only to the fragment shader.
    const VkDescriptorSetLayoutBinding binding{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                                               VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
    VkDescriptorSetLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    layout.bindingCount = 1;
    layout.pBindings = &binding;
    if (Status s = vk_check(vkCreateDescriptorSetLayout(context.device, &layout, nullptr, &overlay.set_layout)); !s) {
        return s;
    }

    // The pool holds exactly one set with one descriptor, which is all create_atlas_set allocates.
    const VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1};
    VkDescriptorPoolCreateInfo pool{};
    pool.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    pool.maxSets = 1;
    pool.poolSizeCount = 1;
    pool.pPoolSizes = &size;
    if (Status s = vk_check(vkCreateDescriptorPool(context.device, &pool, nullptr, &overlay.pool)); !s) return s;

    VkDescriptorSetAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocate.descriptorPool = overlay.pool;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &overlay.set_layout;
    // The set is freed together with its pool, which is why destroy_ui_overlay_pipeline has no
    // separate free for it.
    if (Status s = vk_check(vkAllocateDescriptorSets(context.device, &allocate, &overlay.set)); !s) return s;

    // SHADER_READ_ONLY_OPTIMAL matches the layout that upload_atlas leaves the atlas in.
    const VkDescriptorImageInfo image{overlay.sampler, overlay.atlas.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = overlay.set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vkUpdateDescriptorSets(context.device, 1, &write, 0, nullptr);
    return {};
}

// One binding whose stride is sizeof(HudVertex), with three attributes at HudVertex's field
// offsets: position and uv as two floats each, and colour as four normalised bytes.
VertexLayout hud_vertex_layout() {
    return {
        {{0, sizeof(HudVertex), VK_VERTEX_INPUT_RATE_VERTEX}},
        {
            {0, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(HudVertex, x)},
            {1, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(HudVertex, u)},
            {2, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(HudVertex, colour)},
        },
    };
}

Status create_overlay_pipeline(const VkContext& context, VkRenderPass main_pass, UiOverlay& overlay) {
    // Sixteen bytes for the vertex stage: record_ui_overlay pushes width, height and two zeros.
    const VkPushConstantRange push{VK_SHADER_STAGE_VERTEX_BIT, 0, 4 * sizeof(float)};
    VkPipelineLayoutCreateInfo layout{};
    layout.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    layout.setLayoutCount = 1;
    layout.pSetLayouts = &overlay.set_layout;
    layout.pushConstantRangeCount = 1;
    layout.pPushConstantRanges = &push;
    if (Status s = vk_check(vkCreatePipelineLayout(context.device, &layout, nullptr, &overlay.pipeline_layout)); !s) {
        return s;
    }

    Result<VkShaderModule> vertex = create_shader_module(context, shaders::overlay_vert);
    if (!vertex) return std::move(vertex).take_error();
    Result<VkShaderModule> fragment = create_shader_module(context, shaders::overlay_frag);
    if (!fragment) {
        // The vertex module isn't stored anywhere, so it has to be freed here.
        vkDestroyShaderModule(context.device, *vertex, nullptr);
        return std::move(fragment).take_error();
    }
    const VertexLayout vertices = hud_vertex_layout();
    PipelineDesc desc;
    desc.vertex_shader = *vertex;
    desc.fragment_shader = *fragment;
    desc.vertices = &vertices;
    // Vulkan requires this sample count to match the main pass's attachments.
    desc.samples = VK_SAMPLE_COUNT_4_BIT;
    desc.colour = ColourOutput::alpha_blended;
    desc.pass = main_pass;
    desc.layout = overlay.pipeline_layout;
    Result<VkPipeline> pipeline = create_graphics_pipeline(context, desc);
    // The modules are released on both outcomes, because Vulkan no longer needs them once pipeline
    // creation has returned.
    vkDestroyShaderModule(context.device, *vertex, nullptr);
    vkDestroyShaderModule(context.device, *fragment, nullptr);
    if (!pipeline) return std::move(pipeline).take_error();
    overlay.pipeline = *pipeline;
    return {};
}

Status build_overlay(const VkContext& context, VkRenderPass main_pass, const AtlasPixels& atlas, UiOverlay& overlay) {
    if (Status s = upload_atlas(context, atlas, overlay); !s) return s;
    if (Status s = create_atlas_set(context, overlay); !s) return s;
    if (Status s = create_overlay_pipeline(context, main_pass, overlay); !s) return s;
    for (GpuBuffer& buffer : overlay.vertex_buffers) {
        // Widening to VkDeviceSize before multiplying keeps the size product 64-bit.
        Result<GpuBuffer> made = create_gpu_buffer(context, VkDeviceSize{MAX_UI_VERTICES} * sizeof(HudVertex),
                                                   VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, MAPPED);
        if (!made) return std::move(made).take_error();
        buffer = *made;
    }
    return {};
}

}  // namespace

Status create_ui_overlay(Renderer& renderer, const VkContext& context, const AtlasPixels& atlas) {
    UiOverlay overlay;
    if (Status s = build_overlay(context, renderer.passes.main, atlas, overlay); !s) {
        // Both destroyers run on the partly built local overlay. The pipeline one skips null
        // handles.
        destroy_ui_overlay_resources(context, overlay);
        destroy_ui_overlay_pipeline(context, overlay);
        return s;
    }
    // The renderer only ever receives a fully built overlay.
    renderer.overlay = overlay;
    return {};
}

void destroy_ui_overlay_resources(const VkContext& context, UiOverlay& overlay) {
    destroy_gpu_image(context, overlay.atlas);
    for (GpuBuffer& buffer : overlay.vertex_buffers) destroy_gpu_buffer(context, buffer);
}

void destroy_ui_overlay_pipeline(const VkContext& context, UiOverlay& overlay) {
    const VkDevice device = context.device;
    if (overlay.pipeline != VK_NULL_HANDLE) vkDestroyPipeline(device, overlay.pipeline, nullptr);
    if (overlay.pipeline_layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(device, overlay.pipeline_layout, nullptr);
    if (overlay.pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(device, overlay.pool, nullptr);
    if (overlay.set_layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device, overlay.set_layout, nullptr);
    if (overlay.sampler != VK_NULL_HANDLE) vkDestroySampler(device, overlay.sampler, nullptr);
    // Resetting to null makes a second call destroy nothing.
    overlay.pipeline = VK_NULL_HANDLE;
    overlay.pipeline_layout = VK_NULL_HANDLE;
    overlay.pool = VK_NULL_HANDLE;
    overlay.set_layout = VK_NULL_HANDLE;
    overlay.sampler = VK_NULL_HANDLE;
}

void record_ui_overlay(VkCommandBuffer commands, UiOverlay& overlay, std::uint32_t frame,
                       std::span<const HudVertex> vertices, float width, float height) {
    // Caps the count at MAX_UI_VERTICES. When there are no vertices, nothing is bound or drawn.
    const std::uint32_t count = ui_vertices_drawn(vertices.size());
    if (count == 0) return;
    // frame selects one of the two buffers, so it must be 0 or 1.
    GpuBuffer& buffer = overlay.vertex_buffers[frame];
    // The write happens at record time through coherent mapped memory, and the draw later reads it
    // from offset 0.
    std::memcpy(buffer.mapped, vertices.data(), std::size_t{count} * sizeof(HudVertex));
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, overlay.pipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, overlay.pipeline_layout, 0, 1, &overlay.set, 0,
                            nullptr);
    const std::array<float, 4> screen{width, height, 0.0f, 0.0f};
    vkCmdPushConstants(commands, overlay.pipeline_layout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(screen), screen.data());
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands, 0, 1, &buffer.buffer, &offset);
    vkCmdDraw(commands, count, 1, 0, 0);
}

}  // namespace ilvo
