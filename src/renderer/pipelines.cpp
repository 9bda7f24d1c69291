/*
 * Turns the twelve embedded shader programs into Vulkan shader modules and builds the scene's
 * graphics pipelines from PipelineDesc records. compile_scene_pipelines makes every module and has
 * scene_pipeline_descs describe each pipeline against the given render passes, layout and vertex
 * layouts. It then creates one pipeline per description and destroys the modules, which the
 * finished pipelines no longer need. create_graphics_pipeline turns any single description into a
 * pipeline, filling in the states every pipeline shares. Descriptions hold raw pointers to
 * VertexLayout objects, so those layouts must outlive every use of the descriptions.
 */
#include "renderer/pipelines.h"

#include <array>
#include <cstddef>

#include "renderer/push_constants.h"
#include "shaders/embedded_shaders.h"
#include "vk_context/shader_module.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// The twelve scene programs, in the order they are made.
enum Program : std::size_t {
    scene_vs,
    skinned_scene_vs,
    shadow_vs,
    skinned_shadow_vs,
    depth_vs,
    skinned_depth_vs,
    fullscreen_vs,
    scene_lighting_fs,
    alpha_test_depth_fs,
    sky_fs,
    ao_fs,
    ao_blur_fs,
    program_count,
};

// Holds each program's bytes, indexed by Program, and is built once on the first call. The
// initialiser order must follow the enum, because create_modules pairs modules[i] with
// program_bytes()[i] and scene_pipeline_descs reads modules back by enum value.
const std::array<std::span<const std::uint8_t>, program_count>& program_bytes() {
    static const std::array<std::span<const std::uint8_t>, program_count> bytes{
        shaders::scene_vert,
        shaders::skinned_scene_vert,
        shaders::shadow_vert,
        shaders::skinned_shadow_vert,
        shaders::depth_vert,
        shaders::skinned_depth_vert,
        shaders::fullscreen_vert,
        shaders::scene_lighting_frag,
        shaders::alpha_test_depth_frag,
        shaders::sky_frag,
        shaders::ao_frag,
        shaders::ao_blur_frag,
    };
    return bytes;
}

// Keeps the header's count, which sizes SceneProgramModules, equal to the enum's count, so adding
// a program needs both changed.
static_assert(SCENE_PROGRAM_COUNT == program_count);

// Null entries are skipped, so a partly filled array, as a failure in create_modules leaves it,
// can be passed. Nulling each entry makes a second call do nothing.
void destroy_modules(const VkContext& context, SceneProgramModules& modules) {
    for (VkShaderModule& module : modules) {
        if (module != VK_NULL_HANDLE) vkDestroyShaderModule(context.device, module, nullptr);
        module = VK_NULL_HANDLE;
    }
}

Result<SceneProgramModules> create_modules(const VkContext& context) {
    // Value-initialised to null handles so that, on failure, destroy_modules skips the entries not
    // yet made.
    SceneProgramModules modules{};
    for (std::size_t i = 0; i < program_count; ++i) {
        Result<VkShaderModule> module = create_shader_module(context, program_bytes()[i]);
        if (!module) {
            destroy_modules(context, modules);
            // Releases the modules made so far before passing the error on, so a failure leaves no
            // module behind.
            return std::move(module).take_error();
        }
        modules[i] = *module;
    }
    return modules;
}

Status fill_scene_pipelines(const VkContext& context, const RenderPasses& passes, VkPipelineLayout layout,
                            const SceneProgramModules& modules, ScenePipelines& pipelines) {
    // layouts lives until the loop ends, and each description's vertices pointer points into it.
    const SceneVertexLayouts layouts = scene_vertex_layouts();
    const auto descs = scene_pipeline_descs(passes, layout, modules, layouts);
    for (std::size_t i = 0; i < descs.size(); ++i) {
        Result<VkPipeline> pipeline = create_graphics_pipeline(context, descs[i]);
        // Returns at the first failure with the pipelines made so far left in pipelines, and the
        // caller destroys them.
        if (!pipeline) return std::move(pipeline).take_error();
        // pipelines[i] gets the pipeline of descs[i], so the entries line up with the
        // ScenePipeline order.
        pipelines[i] = *pipeline;
    }
    return {};
}

}  // namespace

Result<VkPipelineLayout> create_scene_pipeline_layout(const VkContext& context, VkDescriptorSetLayout frame_set_layout,
                                                      VkDescriptorSetLayout material_set_layout) {
    // Set 0 is the frame set and set 1 the material set, and shaders address them by these
    // indices.
    const std::array<VkDescriptorSetLayout, 2> sets{frame_set_layout, material_set_layout};
    // One range from offset 0, visible to both stages and as large as DrawPushConstants (128
    // bytes), the one struct pushed per draw.
    const VkPushConstantRange push{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                                   sizeof(DrawPushConstants)};
    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    info.setLayoutCount = static_cast<std::uint32_t>(sets.size());
    info.pSetLayouts = sets.data();
    info.pushConstantRangeCount = 1;
    info.pPushConstantRanges = &push;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    if (const VkResult result = vkCreatePipelineLayout(context.device, &info, nullptr, &layout); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return layout;
}

std::array<PipelineDesc, SCENE_PIPELINE_COUNT> scene_pipeline_descs(const RenderPasses& passes,
                                                                    VkPipelineLayout pipeline_layout,
                                                                    const SceneProgramModules& m,
                                                                    const SceneVertexLayouts& layouts) {
    const VertexLayout& static_layout = layouts.static_vertices;
    const VertexLayout& skinned_layout = layouts.skinned_vertices;
    const VertexLayout& static_depth_layout = layouts.static_depth;
    const VertexLayout& skinned_depth_layout = layouts.skinned_depth;
    const VertexLayout& no_layout = layouts.none;
    std::array<PipelineDesc, SCENE_PIPELINE_COUNT> descs{};
    // Builds the eight main-pass pipelines. Key 0 is back-face culled without alpha-to-coverage,
    // key 1 culled with it, key 2 double-sided without it and key 3 double-sided with it. Each key
    // has a static and a skinned variant, placed by main_pipeline.
    for (std::uint32_t key = 0; key < 4; ++key) {
        for (const bool skinned : {false, true}) {
            PipelineDesc& d = descs[static_cast<std::size_t>(main_pipeline(skinned, key))];
            d.vertex_shader = m[skinned ? skinned_scene_vs : scene_vs];
            d.fragment_shader = m[scene_lighting_fs];
            d.vertices = skinned ? &skinned_layout : &static_layout;
            d.cull = key < 2 ? VK_CULL_MODE_BACK_BIT : VK_CULL_MODE_NONE;
            // Four samples, matching the multisampled colour and depth attachments of the main
            // pass.
            d.samples = VK_SAMPLE_COUNT_4_BIT;
            d.alpha_to_coverage = key % 2 == 1;
            d.depth_test = true;
            d.depth_write = true;
            // Main and depth passes keep fragments with greater-or-equal depth, while shadow
            // passes use less-or-equal, so the two kinds of depth target order depth in opposite
            // directions.
            d.depth_compare = VK_COMPARE_OP_GREATER_OR_EQUAL;
            d.colour = ColourOutput::rgba;
            d.pass = passes.main;
        }
    }
    // The sky draws a full-screen triangle without vertex buffers. It tests against the scene's
    // depth but leaves depth_write at its default false, so it never changes depth, and cull stays
    // at none.
    PipelineDesc& sky = descs[static_cast<std::size_t>(ScenePipeline::sky)];
    sky.vertex_shader = m[fullscreen_vs];
    sky.fragment_shader = m[sky_fs];
    sky.vertices = &no_layout;
    sky.samples = VK_SAMPLE_COUNT_4_BIT;
    sky.depth_test = true;
    sky.depth_compare = VK_COMPARE_OP_GREATER_OR_EQUAL;
    sky.colour = ColourOutput::rgba;
    sky.pass = passes.main;

    // Without alpha testing there is no fragment program, so the pipeline has only a vertex stage.
    // Colour stays none and samples stay at one. Shadow descriptions add depth bias and target the
    // shadow pass, the rest the depth pass.
    const auto depth_only = [&](ScenePipeline which, Program vertex, bool skinned, bool shadow, bool alpha_tested) {
        PipelineDesc& d = descs[static_cast<std::size_t>(which)];
        d.vertex_shader = m[vertex];
        d.fragment_shader = alpha_tested ? m[alpha_test_depth_fs] : VK_NULL_HANDLE;
        d.vertices = skinned ? &skinned_depth_layout : &static_depth_layout;
        d.depth_test = true;
        d.depth_write = true;
        d.depth_compare = shadow ? VK_COMPARE_OP_LESS_OR_EQUAL : VK_COMPARE_OP_GREATER_OR_EQUAL;
        d.depth_bias = shadow;
        d.pass = shadow ? passes.shadow : passes.depth;
    };
    // Alpha-tested variants come first, then opaque ones, each in static and skinned form for both
    // shadow and depth.
    depth_only(ScenePipeline::shadow_static, shadow_vs, false, true, true);
    depth_only(ScenePipeline::shadow_skinned, skinned_shadow_vs, true, true, true);
    depth_only(ScenePipeline::depth_static, depth_vs, false, false, true);
    depth_only(ScenePipeline::depth_skinned, skinned_depth_vs, true, false, true);
    depth_only(ScenePipeline::shadow_static_opaque, shadow_vs, false, true, false);
    depth_only(ScenePipeline::shadow_skinned_opaque, skinned_shadow_vs, true, true, false);
    depth_only(ScenePipeline::depth_static_opaque, depth_vs, false, false, false);
    depth_only(ScenePipeline::depth_skinned_opaque, skinned_depth_vs, true, false, false);

    // Ambient-occlusion pipelines draw a full-screen triangle that writes only the red channel.
    // Depth test and write stay off, so the compare op becomes always.
    const auto ao = [&](ScenePipeline which, Program fragment) {
        PipelineDesc& d = descs[static_cast<std::size_t>(which)];
        d.vertex_shader = m[fullscreen_vs];
        d.fragment_shader = m[fragment];
        d.vertices = &no_layout;
        d.colour = ColourOutput::red_only;
        d.pass = passes.ao;
    };
    ao(ScenePipeline::ao, ao_fs);
    ao(ScenePipeline::ao_blur, ao_blur_fs);

    // All descriptions share the one pipeline layout, set last so that no branch above can miss
    // it.
    for (PipelineDesc& d : descs) d.layout = pipeline_layout;
    return descs;
}

SceneVertexLayouts scene_vertex_layouts() {
    // The two depth entries start empty and are derived below, once the full layouts they copy
    // exist.
    SceneVertexLayouts layouts{static_vertex_layout(), skinned_vertex_layout(), {}, {}, no_vertex_layout()};
    layouts.static_depth = depth_vertex_layout(layouts.static_vertices);
    layouts.skinned_depth = depth_vertex_layout(layouts.skinned_vertices);
    return layouts;
}

// The returned struct points into bindings and attributes, so it is valid only while this object
// lives and its vectors are unchanged.
VkPipelineVertexInputStateCreateInfo VertexLayout::info() const {
    VkPipelineVertexInputStateCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    info.vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size());
    info.pVertexBindingDescriptions = bindings.data();
    info.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
    info.pVertexAttributeDescriptions = attributes.data();
    return info;
}

VertexLayout static_vertex_layout() {
    // Locations 0, 1 and 2 are position, normal and texture coordinate, all read from binding 0
    // with one SceneVertex per vertex.
    return {
        {{0, sizeof(SceneVertex), VK_VERTEX_INPUT_RATE_VERTEX}},
        {
            {0, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(SceneVertex, position)},
            {1, 0, VK_FORMAT_R32G32B32_SFLOAT, offsetof(SceneVertex, normal)},
            {2, 0, VK_FORMAT_R32G32_SFLOAT, offsetof(SceneVertex, uv)},
        },
    };
}

VertexLayout skinned_vertex_layout() {
    VertexLayout layout = static_vertex_layout();
    // Binding 1 holds 12 bytes per vertex: location 3 reads four 8-bit joint indices at offset 0
    // (4 bytes), and location 4 reads four 16-bit normalised weights at offset 4 (8 bytes), giving
    // 4 + 8 = 12.
    layout.bindings.push_back({1, 12, VK_VERTEX_INPUT_RATE_VERTEX});
    layout.attributes.push_back({3, 1, VK_FORMAT_R8G8B8A8_UINT, 0});
    layout.attributes.push_back({4, 1, VK_FORMAT_R16G16B16A16_UNORM, 4});
    return layout;
}

VertexLayout no_vertex_layout() { return {}; }

VertexLayout depth_vertex_layout(VertexLayout layout) {
    // Drops location 1, the normal, but keeps every binding, so the same vertex buffers bind at
    // the same slots. The skinned form keeps locations 0, 2, 3 and 4.
    std::erase_if(layout.attributes, [](const VkVertexInputAttributeDescription& a) { return a.location == 1; });
    return layout;
}

VkPipelineRasterizationStateCreateInfo rasterization_state(const PipelineDesc& desc) {
    VkPipelineRasterizationStateCreateInfo raster{};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = desc.cull;
    raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;
    raster.depthBiasEnable = desc.depth_bias ? VK_TRUE : VK_FALSE;
    // When enabled, the bias adds a constant 1.0 units plus 1.75 times the polygon's depth slope,
    // and a clamp of 0 means no clamping.
    raster.depthBiasConstantFactor = desc.depth_bias ? 1.0f : 0.0f;
    raster.depthBiasSlopeFactor = desc.depth_bias ? 1.75f : 0.0f;
    raster.depthBiasClamp = 0.0f;
    return raster;
}

Result<VkPipeline> create_graphics_pipeline(const VkContext& context, const PipelineDesc& desc) {
    // Both stages are always filled, and stageCount below drops the fragment entry when there is
    // no fragment module.
    std::array<VkPipelineShaderStageCreateInfo, 2> stages{};
    stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = desc.vertex_shader;
    stages[0].pName = "main";
    stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = desc.fragment_shader;
    stages[1].pName = "main";

    // Points into *desc.vertices, which must stay alive until vkCreateGraphicsPipelines returns.
    const VkPipelineVertexInputStateCreateInfo vertex_input = desc.vertices->info();

    VkPipelineInputAssemblyStateCreateInfo assembly{};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

    VkPipelineViewportStateCreateInfo viewport{};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // One viewport and one scissor with no values given, because both are dynamic states set when
    // drawing.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    const VkPipelineRasterizationStateCreateInfo raster = rasterization_state(desc);

    VkPipelineMultisampleStateCreateInfo multisample{};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = desc.samples;
    multisample.alphaToCoverageEnable = desc.alpha_to_coverage ? VK_TRUE : VK_FALSE;

    VkPipelineDepthStencilStateCreateInfo depth{};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = desc.depth_test ? VK_TRUE : VK_FALSE;
    depth.depthWriteEnable = desc.depth_write ? VK_TRUE : VK_FALSE;
    // With the test off, the compare op is forced to always, so a leftover depth_compare has no
    // effect.
    depth.depthCompareOp = desc.depth_test ? desc.depth_compare : VK_COMPARE_OP_ALWAYS;

    VkPipelineColorBlendAttachmentState attachment{};
    attachment.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    // red_only writes just one channel, as the ambient-occlusion target needs. alpha_blended mixes
    // source over destination by source alpha for colour, and for alpha adds the source to the
    // destination scaled by one minus source alpha.
    if (desc.colour == ColourOutput::red_only) attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT;
    if (desc.colour == ColourOutput::alpha_blended) {
        attachment.blendEnable = VK_TRUE;
        attachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
        attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.colorBlendOp = VK_BLEND_OP_ADD;
        attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
        attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    }
    VkPipelineColorBlendStateCreateInfo blend{};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    // Depth-only pipelines have no colour attachment, so the count is 0 and the attachment pointer
    // goes unread.
    blend.attachmentCount = desc.colour == ColourOutput::none ? 0 : 1;
    blend.pAttachments = &attachment;

    const std::array<VkDynamicState, 2> dynamic_states{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    VkPipelineDynamicStateCreateInfo dynamic{};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = static_cast<std::uint32_t>(dynamic_states.size());
    dynamic.pDynamicStates = dynamic_states.data();

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    // One stage when no fragment module is given, leaving stages[1] unused.
    info.stageCount = desc.fragment_shader != VK_NULL_HANDLE ? 2 : 1;
    info.pStages = stages.data();
    info.pVertexInputState = &vertex_input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = desc.layout;
    info.renderPass = desc.pass;
    // Each render pass made in render_passes.cpp has a single subpass, index 0.
    info.subpass = 0;
    VkPipeline pipeline = VK_NULL_HANDLE;
    // No pipeline cache is used, and each call creates exactly one pipeline.
    if (const VkResult result = vkCreateGraphicsPipelines(context.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    return pipeline;
}

Result<ScenePipelines> compile_scene_pipelines(const VkContext& context, const RenderPasses& passes,
                                               VkPipelineLayout layout) {
    Result<SceneProgramModules> modules = create_modules(context);
    if (!modules) return std::move(modules).take_error();
    ScenePipelines pipelines{};
    Status made = fill_scene_pipelines(context, passes, layout, *modules, pipelines);
    // Modules are destroyed once creation ends, whatever its outcome, since Vulkan lets a module
    // go once the pipelines built from it exist.
    destroy_modules(context, *modules);
    if (!made) {
        // pipelines started as null handles, so only those made before the failure are destroyed.
        destroy_scene_pipelines(context, pipelines);
        return std::move(made).take_error();
    }
    return pipelines;
}

void destroy_scene_pipelines(const VkContext& context, ScenePipelines& pipelines) {
    for (VkPipeline& pipeline : pipelines) {
        // Skipping null handles and nulling each entry lets this run on a partly filled or already
        // destroyed set.
        if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(context.device, pipeline, nullptr);
        pipeline = VK_NULL_HANDLE;
    }
}

}  // namespace ilvo
