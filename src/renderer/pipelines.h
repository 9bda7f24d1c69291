#pragma once
// Graphics pipelines: the states every pipeline of the renderer shares
// (triangle lists, dynamic viewport and scissor, fill, counter-clockwise
// front faces) and the nineteen pipelines of the scene passes.

#include <vulkan/vulkan.h>

#include <array>
#include <cstddef>
#include <vector>

#include "common/result.h"
#include "renderer/renderer.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// Vertex bindings and attributes; `info()` points into this object.
struct VertexLayout {
    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    VkPipelineVertexInputStateCreateInfo info() const;
};

// SceneVertex at binding 0 (stride 32).
VertexLayout static_vertex_layout();
// SceneVertex at binding 0, joint indices and weights at binding 1 (stride 12).
VertexLayout skinned_vertex_layout();
// No vertex buffers: the full-screen triangle comes from the vertex index.
VertexLayout no_vertex_layout();
// `layout` without the normal: the depth and shadow programs read only the
// position and the texture coordinate of the same buffers.
VertexLayout depth_vertex_layout(VertexLayout layout);

enum class ColourOutput { none, rgba, red_only, alpha_blended };

struct PipelineDesc {
    VkShaderModule vertex_shader = VK_NULL_HANDLE;
    VkShaderModule fragment_shader = VK_NULL_HANDLE;
    const VertexLayout* vertices = nullptr;
    VkCullModeFlags cull = VK_CULL_MODE_NONE;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    bool alpha_to_coverage = false;
    bool depth_test = false;
    bool depth_write = false;
    VkCompareOp depth_compare = VK_COMPARE_OP_ALWAYS;
    bool depth_bias = false;  // constant 1.0, slope 1.75, no clamp
    ColourOutput colour = ColourOutput::none;
    VkRenderPass pass = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
};

// The rasterisation state `desc` asks for, with the shared fill, front face
// and line width.
VkPipelineRasterizationStateCreateInfo rasterization_state(const PipelineDesc& desc);

Result<VkPipeline> create_graphics_pipeline(const VkContext& context, const PipelineDesc& desc);

// The twelve scene programs' shader modules, in the order they are made.
inline constexpr std::size_t SCENE_PROGRAM_COUNT = 12;
using SceneProgramModules = std::array<VkShaderModule, SCENE_PROGRAM_COUNT>;

// The vertex layouts the scene pipelines read; the descriptions point into it.
struct SceneVertexLayouts {
    VertexLayout static_vertices;
    VertexLayout skinned_vertices;
    VertexLayout static_depth;
    VertexLayout skinned_depth;
    VertexLayout none;
};

SceneVertexLayouts scene_vertex_layouts();

// The descriptions of the nineteen pipelines, by ScenePipeline: what
// compile_scene_pipelines makes, readable without a device.
std::array<PipelineDesc, SCENE_PIPELINE_COUNT> scene_pipeline_descs(const RenderPasses& passes,
                                                                    VkPipelineLayout pipeline_layout,
                                                                    const SceneProgramModules& modules,
                                                                    const SceneVertexLayouts& layouts);

// The scene pipelines' layout: sets 0 and 1, 128 bytes of push constants.
Result<VkPipelineLayout> create_scene_pipeline_layout(const VkContext& context, VkDescriptorSetLayout frame_set_layout,
                                                      VkDescriptorSetLayout material_set_layout);

// The nineteen scene pipelines, from shader modules made and destroyed here;
// on failure none is left behind. It makes only objects of its own and reads
// the passes and the layout, so it may run on a thread beside the main one
// as long as those live.
Result<ScenePipelines> compile_scene_pipelines(const VkContext& context, const RenderPasses& passes,
                                               VkPipelineLayout layout);

// Destroys the pipelines made and nulls every entry.
void destroy_scene_pipelines(const VkContext& context, ScenePipelines& pipelines);

}  // namespace ilvo
