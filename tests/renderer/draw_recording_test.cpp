/*
 * Tests record_draw_list through FakeSink, which turns every bind, push and draw call into one
 * line of text, so a whole recording compares as a list of strings. The recording cases show which
 * binds are left out when geometry, pipeline or material stay the same, and which pipeline and
 * index range each pass takes. They also show which draws are skipped with nothing bound. Separate
 * tests check pipeline_key and main_pipeline for each sidedness and alpha mode, and where
 * draw_push_constants places a draw's and its material's values.
 */
#include "renderer/draw_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_fixture.h"

namespace ilvo {
namespace {

using test::draw_at;
using test::material;

// Writes every command as one line of text.
class FakeSink final : public DrawCommandSink {
public:
    // Each call in order; pushed also keeps the constants themselves, so tests can read fields
    // such as the cascade index or joint base.
    std::vector<std::string> commands;
    std::vector<DrawPushConstants> pushed;

    void bind_geometry(bool skinned) override { commands.push_back(skinned ? "geometry skinned" : "geometry static"); }
    void bind_pipeline(ScenePipeline pipeline) override {
        commands.push_back("pipeline " + std::to_string(static_cast<int>(pipeline)));
    }
    void bind_material(std::uint32_t material) override { commands.push_back("material " + std::to_string(material)); }
    void push_constants(const DrawPushConstants& constants) override {
        commands.push_back("push");
        pushed.push_back(constants);
    }
    // The line reads count, first index, vertex offset, matching the order of the ranged helper's
    // arguments.
    void draw_indexed(std::uint32_t count, std::uint32_t first, std::int32_t offset) override {
        commands.push_back("draw " + std::to_string(count) + " " + std::to_string(first) + " " +
                           std::to_string(offset));
    }
};

// Formats a pipeline the same way bind_pipeline does, so expected lists can name pipelines by
// enumerator.
std::string pipeline(ScenePipeline p) { return "pipeline " + std::to_string(static_cast<int>(p)); }

// A draw of `material` covering `count` indices from `first`, with vertex offset `base`.
SceneDraw ranged(std::uint32_t material, std::uint32_t first, std::uint32_t count, std::uint32_t base,
                 bool skinned = false) {
    SceneDraw d = draw_at(material, {}, skinned);
    d.first_index = first;
    d.index_count = count;
    d.base_vertex = base;
    return d;
}

class DrawRecording : public testing::Test {
protected:
    DrawRecording() {
        // Material 0 is opaque single-sided (key 0), 1 is masked double-sided (key 3), and 2 is
        // opaque single-sided again (key 0), so 0 and 2 share a pipeline.
        f.materials = {material(AlphaMode::opaque, false), material(AlphaMode::mask, true),
                       material(AlphaMode::opaque, false)};
    }
    // Appends to the shared sink and returns every command so far, so a test that records twice
    // resets the sink first. Note that joints comes before cascade here, the reverse of
    // record_draw_list's order.
    std::vector<std::string> record(const std::vector<std::uint32_t>& list, DrawPass pass, std::uint32_t joints = 0,
                                    std::uint32_t cascade = 0) {
        record_draw_list(sink, f.source(), list, pass, cascade, joints);
        return sink.commands;
    }
    test::DrawFixture f;
    FakeSink sink;
};

TEST_F(DrawRecording, BindsBuffersPipelinesAndSetsOnlyWhenTheyChange) {
    // List entries 4 and 5 go past the four scene draws and reach the two extra draws, as the
    // skinned draws at indices 0 and 3 show. Draw 1 repeats material 0 and only pushes and draws.
    // Draw 2 changes the material but not the key. Draw 3 changes both. The skinned draws rebind
    // geometry and pipeline but not material 1, which is still bound.
    f.scene = {ranged(0, 0, 6, 0), ranged(0, 6, 3, 4), ranged(2, 9, 3, 8), ranged(1, 12, 6, 0)};
    f.extra = {ranged(1, 0, 3, 0, true), ranged(1, 3, 3, 0, true)};
    const std::vector<std::string> expected{
        "geometry static",
        pipeline(ScenePipeline::main_static_0),
        "material 0",
        "push",
        "draw 6 0 0",
        "push",
        "draw 3 6 4",
        "material 2",
        "push",
        "draw 3 9 8",
        pipeline(ScenePipeline::main_static_3),
        "material 1",
        "push",
        "draw 6 12 0",
        "geometry skinned",
        pipeline(ScenePipeline::main_skinned_3),
        "push",
        "draw 3 0 0",
        "push",
        "draw 3 3 0",
    };
    EXPECT_EQ(record({0, 1, 2, 3, 4, 5}, DrawPass::main, 128), expected);
}

// Opaque draws take the pipelines without a fragment stage, masked ones the
// alpha-tested pipelines; each is bound when that choice or the geometry
// changes.
TEST_F(DrawRecording, ShadowAndDepthPassesBindTheirPipelinePerGeometryAndAlphaTest) {
    // Materials 0 and 2 are opaque and share the opaque pipeline; material 1 is masked and takes
    // the alpha-tested one, and the skinned extra draw keeps material 1 bound.
    f.scene = {ranged(0, 0, 3, 0), ranged(2, 6, 3, 0), ranged(1, 3, 3, 0)};
    f.extra = {ranged(1, 0, 3, 0, true)};
    const std::vector<std::string> shadow{
        "geometry static",
        pipeline(ScenePipeline::shadow_static_opaque),
        "material 0",
        "push",
        "draw 3 0 0",
        "material 2",
        "push",
        "draw 3 6 0",
        pipeline(ScenePipeline::shadow_static),
        "material 1",
        "push",
        "draw 3 3 0",
        "geometry skinned",
        pipeline(ScenePipeline::shadow_skinned),
        "push",
        "draw 3 0 0",
    };
    // The cascade argument, 2, reaches every push in extra[1] during the shadow pass.
    EXPECT_EQ(record({0, 1, 2, 3}, DrawPass::shadow, 64, 2), shadow);
    for (const DrawPushConstants& pushed : sink.pushed) EXPECT_EQ(pushed.extra[1], 2.0f) << "cascade index";

    sink = FakeSink{};
    const std::vector<std::string> depth{
        "geometry static",
        pipeline(ScenePipeline::depth_static_opaque),
        "material 0",
        "push",
        "draw 3 0 0",
        "material 2",
        "push",
        "draw 3 6 0",
        pipeline(ScenePipeline::depth_static),
        "material 1",
        "push",
        "draw 3 3 0",
        "geometry skinned",
        pipeline(ScenePipeline::depth_skinned),
        "push",
        "draw 3 0 0",
        "push",
        "draw 3 0 0",
    };
    // Draw 3 listed twice is drawn twice, the second time with only a push; the depth pass ignores
    // the cascade of 2 and pushes 0.
    EXPECT_EQ(record({0, 1, 2, 3, 3}, DrawPass::depth, 64, 2), depth);
    for (const DrawPushConstants& pushed : sink.pushed)
        EXPECT_EQ(pushed.extra[1], 0.0f) << "no cascade outside shadows";
}

TEST_F(DrawRecording, TheShadowRangeReplacesTheDrawRangeOnlyInTheShadowPass) {
    // The shadow range covers indices 330 to 389 and the draw range covers 30 to 329; the vertex
    // offset of 5 holds in every pass.
    SceneDraw character = ranged(0, 30, 300, 5);
    character.shadow_range = 1;
    character.shadow_first_index = 330;
    character.shadow_index_count = 60;
    f.scene = {character};
    const struct {
        DrawPass pass;
        const char* expected;
    } cases[] = {
        {DrawPass::shadow, "draw 60 330 5"},
        {DrawPass::depth, "draw 300 30 5"},
        {DrawPass::main, "draw 300 30 5"},
    };
    for (const auto& c : cases) {
        sink = FakeSink{};
        EXPECT_EQ(record({0}, c.pass).back(), c.expected) << static_cast<int>(c.pass);
    }
}

TEST_F(DrawRecording, SkipsSkinnedDrawsWhoseJointsWereNotUploaded) {
    SceneDraw last_fit = ranged(0, 0, 3, 0, true);
    last_fit.joint_base = 32704;
    SceneDraw one_past = last_fit;
    one_past.joint_base = 32705;
    SceneDraw far_past = last_fit;
    far_past.joint_base = 0xFFFFFFF0u;
    // With 32768 joints uploaded, 32704 is 64 below that count and is the only base drawn. 32705
    // is one past it, and 0xFFFFFFF0 sits near the top of the 32-bit range; both are skipped.
    f.scene = {one_past, far_past, last_fit};
    const std::vector<std::string> expected{"geometry skinned", pipeline(ScenePipeline::main_skinned_0), "material 0",
                                            "push", "draw 3 0 0"};
    EXPECT_EQ(record({0, 1, 2}, DrawPass::main, 32768), expected);
    // draw_params[3] carries the joint base as a float; 32704 is exact in single precision.
    EXPECT_EQ(sink.pushed.at(0).draw_params[3], 32704.0f);
}

TEST_F(DrawRecording, SkipsADrawWithAnUnknownMaterialWithoutBindingAnything) {
    // Material 9 is past the three materials, so the first binds come only with draw 1.
    f.scene = {ranged(9, 0, 3, 0), ranged(0, 3, 3, 0)};
    const std::vector<std::string> expected{"geometry static", pipeline(ScenePipeline::main_static_0), "material 0",
                                            "push", "draw 3 3 0"};
    EXPECT_EQ(record({0, 1}, DrawPass::main), expected);
}

TEST(PipelineKey, SidednessAndAlphaModeChooseTheMainPipeline) {
    const struct {
        const char* name;
        SceneMaterial material;
        ScenePipeline static_pipeline;
    } cases[] = {
        {"single-sided opaque", material(AlphaMode::opaque, false), ScenePipeline::main_static_0},
        {"single-sided masked", material(AlphaMode::mask, false), ScenePipeline::main_static_1},
        {"single-sided blended", material(AlphaMode::blend, false), ScenePipeline::main_static_1},
        {"double-sided opaque", material(AlphaMode::opaque, true), ScenePipeline::main_static_2},
        {"double-sided masked", material(AlphaMode::mask, true), ScenePipeline::main_static_3},
        {"double-sided blended", material(AlphaMode::blend, true), ScenePipeline::main_static_3},
    };
    for (const auto& c : cases) {
        const std::uint32_t key = pipeline_key(c.material);
        EXPECT_EQ(main_pipeline(false, key), c.static_pipeline) << c.name;
        // Each skinned main pipeline must be the enumerator right after its static one.
        EXPECT_EQ(static_cast<int>(main_pipeline(true, key)), static_cast<int>(c.static_pipeline) + 1) << c.name;
    }
}

TEST(DrawPushConstants, CarryTheDrawAndItsMaterial) {
    SceneMaterial m = material(AlphaMode::mask, false);
    m.base_color = {0.5f, 0.6f, 0.7f, 0.8f};
    m.metallic = 0.1f;
    m.roughness = 0.9f;
    m.alpha_threshold = 0.4f;
    m.normal_scale = 1.5f;
    m.specular_strength = 0.3f;
    m.occlusion_in_arm = 1;
    // Every case shares this material: pbr_factors must be metallic, roughness, alpha threshold
    // and normal scale, and extra[0] the specular strength.
    SceneDraw plain = draw_at(0, {});
    plain.transform[12] = 7.0f;
    plain.joint_base = 128;
    SceneDraw tinted = plain;
    // DRAW_USE_TINT puts the draw's tint in place of the material's colour, and a tint-texture
    // scale of 0 comes out as 0.001.
    tinted.flags = DRAW_USE_TINT;
    tinted.tint = {1.0f, 0.0f, 0.0f, 0.55f};
    tinted.tint_texture = 1;
    tinted.tint_texture_scale = 0.0f;
    SceneDraw scaled = tinted;
    scaled.tint_texture_scale = 4.0f;
    // Without the flag, neither tint nor scale is used: the colour comes from the material and the
    // scale stays 0.
    SceneDraw scale_without_flag = plain;
    scale_without_flag.tint_texture_scale = 4.0f;

    const struct {
        const char* name;
        SceneDraw draw;
        Vec4 base_color;
        float tint_scale;
    } cases[] = {
        {"the material's colour", plain, m.base_color, 0.0f},
        {"the draw's tint, with the smallest tint-texture scale", tinted, tinted.tint, 0.001f},
        {"the tint-texture scale", scaled, tinted.tint, 4.0f},
        {"a scale without the tint-texture flag", scale_without_flag, m.base_color, 0.0f},
    };
    for (const auto& c : cases) {
        const DrawPushConstants p = draw_push_constants(c.draw, m, DrawPass::main, 3);
        EXPECT_EQ(p.model[12], 7.0f) << c.name;
        EXPECT_EQ(p.base_color, c.base_color) << c.name;
        EXPECT_EQ(p.pbr_factors, (Vec4{0.1f, 0.9f, 0.4f, 1.5f})) << c.name;
        // The joint base of 128 reaches draw_params[3] in every case, and extra[1] stays 0 in the
        // main pass.
        EXPECT_EQ(p.draw_params, (Vec4{1.0f, 1.0f, c.tint_scale, 128.0f})) << c.name;
        EXPECT_EQ(p.extra, (Vec4{0.3f, 0.0f, 0.0f, 0.0f})) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
