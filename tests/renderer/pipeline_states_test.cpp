// The scene pipelines' fixed states, read from the descriptions the renderer
// makes its pipelines from and the rasterisation state it makes of them,
// against the table the renderer is built to: culling, sample count, alpha
// to coverage, depth test, write, compare and bias, colour output and pass.
// No device: the handles stay null, only the passes are told apart by fake
// values.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "renderer/pipelines.h"

namespace ilvo {
namespace {

enum class Pass { main, shadow, depth, ao };

struct Bias {
    bool enabled;
    float constant;
    float slope;
    float clamp;
};

struct Expected {
    const char* name;
    ScenePipeline pipeline;
    VkCullModeFlags cull;
    VkSampleCountFlagBits samples;
    bool alpha_to_coverage;
    bool depth_test;
    bool depth_write;
    VkCompareOp depth_compare;  // only where the depth is tested
    Bias bias;
    ColourOutput colour;
    Pass pass;
};

constexpr VkCullModeFlags BACK = VK_CULL_MODE_BACK_BIT;
constexpr VkCullModeFlags NONE = VK_CULL_MODE_NONE;
constexpr VkSampleCountFlagBits ONE = VK_SAMPLE_COUNT_1_BIT;
constexpr VkSampleCountFlagBits FOUR = VK_SAMPLE_COUNT_4_BIT;
constexpr VkCompareOp GEQUAL = VK_COMPARE_OP_GREATER_OR_EQUAL;
constexpr VkCompareOp LEQUAL = VK_COMPARE_OP_LESS_OR_EQUAL;
constexpr VkCompareOp UNUSED = VK_COMPARE_OP_ALWAYS;
constexpr Bias NO_BIAS{false, 0.0f, 0.0f, 0.0f};
constexpr Bias SHADOW_BIAS{true, 1.0f, 1.75f, 0.0f};

// Main pipelines: single-sided k = 0, 1 cull back faces; masked or blended
// k = 1, 3 use alpha to coverage; reverse Z. Shadows: ordinary Z with a
// constant and a slope bias, unclamped.
const Expected TABLE[] = {
    {"main static 0", ScenePipeline::main_static_0, BACK, FOUR, false, true, true, GEQUAL, NO_BIAS, ColourOutput::rgba,
     Pass::main},
    {"main skinned 0", ScenePipeline::main_skinned_0, BACK, FOUR, false, true, true, GEQUAL, NO_BIAS,
     ColourOutput::rgba, Pass::main},
    {"main static 1", ScenePipeline::main_static_1, BACK, FOUR, true, true, true, GEQUAL, NO_BIAS, ColourOutput::rgba,
     Pass::main},
    {"main skinned 1", ScenePipeline::main_skinned_1, BACK, FOUR, true, true, true, GEQUAL, NO_BIAS, ColourOutput::rgba,
     Pass::main},
    {"main static 2", ScenePipeline::main_static_2, NONE, FOUR, false, true, true, GEQUAL, NO_BIAS, ColourOutput::rgba,
     Pass::main},
    {"main skinned 2", ScenePipeline::main_skinned_2, NONE, FOUR, false, true, true, GEQUAL, NO_BIAS,
     ColourOutput::rgba, Pass::main},
    {"main static 3", ScenePipeline::main_static_3, NONE, FOUR, true, true, true, GEQUAL, NO_BIAS, ColourOutput::rgba,
     Pass::main},
    {"main skinned 3", ScenePipeline::main_skinned_3, NONE, FOUR, true, true, true, GEQUAL, NO_BIAS, ColourOutput::rgba,
     Pass::main},
    {"sky", ScenePipeline::sky, NONE, FOUR, false, true, false, GEQUAL, NO_BIAS, ColourOutput::rgba, Pass::main},
    {"shadow static", ScenePipeline::shadow_static, NONE, ONE, false, true, true, LEQUAL, SHADOW_BIAS,
     ColourOutput::none, Pass::shadow},
    {"shadow skinned", ScenePipeline::shadow_skinned, NONE, ONE, false, true, true, LEQUAL, SHADOW_BIAS,
     ColourOutput::none, Pass::shadow},
    {"depth static", ScenePipeline::depth_static, NONE, ONE, false, true, true, GEQUAL, NO_BIAS, ColourOutput::none,
     Pass::depth},
    {"depth skinned", ScenePipeline::depth_skinned, NONE, ONE, false, true, true, GEQUAL, NO_BIAS, ColourOutput::none,
     Pass::depth},
    // Opaque geometry in the shadow and depth passes: the same states, with no
    // alpha test to run.
    {"shadow static opaque", ScenePipeline::shadow_static_opaque, NONE, ONE, false, true, true, LEQUAL, SHADOW_BIAS,
     ColourOutput::none, Pass::shadow},
    {"shadow skinned opaque", ScenePipeline::shadow_skinned_opaque, NONE, ONE, false, true, true, LEQUAL, SHADOW_BIAS,
     ColourOutput::none, Pass::shadow},
    {"depth static opaque", ScenePipeline::depth_static_opaque, NONE, ONE, false, true, true, GEQUAL, NO_BIAS,
     ColourOutput::none, Pass::depth},
    {"depth skinned opaque", ScenePipeline::depth_skinned_opaque, NONE, ONE, false, true, true, GEQUAL, NO_BIAS,
     ColourOutput::none, Pass::depth},
    {"AO", ScenePipeline::ao, NONE, ONE, false, false, false, UNUSED, NO_BIAS, ColourOutput::red_only, Pass::ao},
    {"AO blur", ScenePipeline::ao_blur, NONE, ONE, false, false, false, UNUSED, NO_BIAS, ColourOutput::red_only,
     Pass::ao},
};

// Distinct non-null stand-ins for the four render passes.
VkRenderPass fake_pass(std::uintptr_t n) { return reinterpret_cast<VkRenderPass>(n); }

TEST(ScenePipelines, StatesFollowTheRenderersTable) {
    Renderer renderer{};
    renderer.passes.main = fake_pass(1);
    renderer.passes.shadow = fake_pass(2);
    renderer.passes.depth = fake_pass(3);
    renderer.passes.ao = fake_pass(4);
    const std::array<VkRenderPass, 4> passes{renderer.passes.main, renderer.passes.shadow, renderer.passes.depth,
                                             renderer.passes.ao};
    const SceneVertexLayouts layouts = scene_vertex_layouts();
    const auto descs = scene_pipeline_descs(renderer.passes, renderer.pipeline_layout, SceneProgramModules{}, layouts);
    ASSERT_EQ(std::size(TABLE), descs.size());
    for (const Expected& e : TABLE) {
        const PipelineDesc& d = descs[static_cast<std::size_t>(e.pipeline)];
        const VkPipelineRasterizationStateCreateInfo raster = rasterization_state(d);
        EXPECT_EQ(raster.cullMode, e.cull) << e.name;
        EXPECT_EQ(raster.depthBiasEnable, e.bias.enabled ? VK_TRUE : VK_FALSE) << e.name;
        EXPECT_EQ(raster.depthBiasConstantFactor, e.bias.constant) << e.name;
        EXPECT_EQ(raster.depthBiasSlopeFactor, e.bias.slope) << e.name;
        EXPECT_EQ(raster.depthBiasClamp, e.bias.clamp) << e.name;
        EXPECT_EQ(raster.polygonMode, VK_POLYGON_MODE_FILL) << e.name;
        EXPECT_EQ(raster.frontFace, VK_FRONT_FACE_COUNTER_CLOCKWISE) << e.name;
        EXPECT_EQ(raster.lineWidth, 1.0f) << e.name;
        EXPECT_EQ(d.samples, e.samples) << e.name;
        EXPECT_EQ(d.alpha_to_coverage, e.alpha_to_coverage) << e.name;
        EXPECT_EQ(d.depth_test, e.depth_test) << e.name;
        EXPECT_EQ(d.depth_write, e.depth_write) << e.name;
        if (e.depth_test) {
            EXPECT_EQ(d.depth_compare, e.depth_compare) << e.name;
        }
        EXPECT_EQ(d.colour, e.colour) << e.name;
        EXPECT_EQ(d.pass, passes[static_cast<std::size_t>(e.pass)]) << e.name;
    }
}

}  // namespace
}  // namespace ilvo
