#include "renderer/frame_passes.h"

#include <algorithm>
#include <cstring>

#include "renderer/draw_order.h"
#include "renderer/vk_draw_sink.h"

namespace ilvo {
namespace {

void set_view_rect(VkCommandBuffer commands, std::int32_t x, std::int32_t y, std::uint32_t width,
                   std::uint32_t height) {
    const VkViewport viewport{static_cast<float>(x),
                              static_cast<float>(y),
                              static_cast<float>(width),
                              static_cast<float>(height),
                              0.0f,
                              1.0f};
    const VkRect2D scissor{{x, y}, {width, height}};
    vkCmdSetViewport(commands, 0, 1, &viewport);
    vkCmdSetScissor(commands, 0, 1, &scissor);
}

void begin_pass(VkCommandBuffer commands, VkRenderPass pass, VkFramebuffer framebuffer, Extent extent,
                std::span<const VkClearValue> clears) {
    VkRenderPassBeginInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    info.renderPass = pass;
    info.framebuffer = framebuffer;
    info.renderArea = {{0, 0}, {extent.width, extent.height}};
    info.clearValueCount = static_cast<std::uint32_t>(clears.size());
    info.pClearValues = clears.data();
    vkCmdBeginRenderPass(commands, &info, VK_SUBPASS_CONTENTS_INLINE);
}

void bind_frame_set(const Renderer& renderer, const PassRecording& pass) {
    vkCmdBindDescriptorSets(pass.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, renderer.pipeline_layout, 0, 1,
                            &pass.frame_set, 0, nullptr);
}

void bind_pipeline(const Renderer& renderer, VkCommandBuffer commands, ScenePipeline pipeline) {
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS,
                      renderer.pipelines[static_cast<std::size_t>(pipeline)]);
}

void record_full_screen_pass(const Renderer& renderer, const PassRecording& pass, VkFramebuffer framebuffer,
                             ScenePipeline pipeline) {
    const Extent extent = renderer.swapchain.extent;
    begin_pass(pass.commands, renderer.passes.ao, framebuffer, extent, {});
    set_view_rect(pass.commands, 0, 0, extent.width, extent.height);
    bind_pipeline(renderer, pass.commands, pipeline);
    bind_frame_set(renderer, pass);
    vkCmdDraw(pass.commands, 3, 1, 0, 0);
    vkCmdEndRenderPass(pass.commands);
}

CullView cull_view(const FrameUniforms& uniforms, Vec3 camera) {
    CullView view;
    view.camera_position = camera;
    view.view = frustum_planes(uniforms.view_proj);
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) view.cascades[i] = frustum_planes(uniforms.cascade_view_proj[i]);
    return view;
}

}  // namespace

std::uint32_t prepare_frame_data(Renderer& renderer, FrameResources& frame, const DrawSource& source,
                                 const FrameInput& input) {
    const FrameView view{input.camera, renderer.swapchain.extent.width, renderer.swapchain.extent.height,
                         renderer.ao_debug};
    const FrameUniforms uniforms = frame_uniforms(view, renderer.sky.bake);
    std::memcpy(frame.uniforms.mapped, &uniforms, sizeof(uniforms));
    const auto uploaded = static_cast<std::uint32_t>(std::min<std::size_t>(input.joints.size(), MAX_JOINTS));
    if (uploaded > 0) std::memcpy(frame.joints.mapped, input.joints.data(), std::size_t{uploaded} * sizeof(Mat4));

    cull_draws(source, cull_view(uniforms, input.camera.position), renderer.lists);
    sort_main_list(renderer.lists.main, source);
    sort_shadow_list(renderer.lists.depth, source);
    for (std::vector<std::uint32_t>& cascade : renderer.lists.cascades) sort_shadow_list(cascade, source);
    renderer.draw_count = static_cast<std::uint32_t>(renderer.lists.main.size());
    return uploaded;
}

void record_shadow_pass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass) {
    VkClearValue clear{};
    clear.depthStencil = {1.0f, 0};
    begin_pass(pass.commands, renderer.passes.shadow, renderer.shadow_framebuffer,
               {SHADOW_ATLAS_SIZE, SHADOW_ATLAS_SIZE}, std::span(&clear, 1));
    bind_frame_set(renderer, pass);
    constexpr std::uint32_t quadrant = SHADOW_ATLAS_SIZE / 2;
    VkDrawSink sink(pass.commands, renderer, gpu);
    for (std::uint32_t i = 0; i < CASCADE_COUNT; ++i) {
        set_view_rect(pass.commands, static_cast<std::int32_t>((i % 2) * quadrant),
                      static_cast<std::int32_t>((i / 2) * quadrant), quadrant, quadrant);
        record_draw_list(sink, pass.source, renderer.lists.cascades[i], DrawPass::shadow, i, pass.uploaded_joints);
    }
    vkCmdEndRenderPass(pass.commands);
}

void record_depth_prepass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass) {
    const Extent extent = renderer.swapchain.extent;
    VkClearValue clear{};
    clear.depthStencil = {0.0f, 0};
    begin_pass(pass.commands, renderer.passes.depth, renderer.targets.depth_framebuffer, extent, std::span(&clear, 1));
    set_view_rect(pass.commands, 0, 0, extent.width, extent.height);
    bind_frame_set(renderer, pass);
    VkDrawSink sink(pass.commands, renderer, gpu);
    record_draw_list(sink, pass.source, renderer.lists.depth, DrawPass::depth, 0, pass.uploaded_joints);
    vkCmdEndRenderPass(pass.commands);
}

void record_ao_pass(const Renderer& renderer, const PassRecording& pass) {
    record_full_screen_pass(renderer, pass, renderer.targets.ao_framebuffer, ScenePipeline::ao);
}

void record_ao_blur_pass(const Renderer& renderer, const PassRecording& pass) {
    record_full_screen_pass(renderer, pass, renderer.targets.ao_blur_framebuffer, ScenePipeline::ao_blur);
}

void record_main_pass(Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass, std::uint32_t image,
                      std::span<const HudVertex> ui_vertices) {
    const Extent extent = renderer.swapchain.extent;
    std::array<VkClearValue, 3> clears{};
    clears[0].color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    clears[1].depthStencil = {0.0f, 0};
    begin_pass(pass.commands, renderer.passes.main, renderer.targets.main_framebuffers[image], extent, clears);
    set_view_rect(pass.commands, 0, 0, extent.width, extent.height);
    bind_frame_set(renderer, pass);
    VkDrawSink sink(pass.commands, renderer, gpu);
    record_draw_list(sink, pass.source, renderer.lists.main, DrawPass::main, 0, pass.uploaded_joints);
    bind_pipeline(renderer, pass.commands, ScenePipeline::sky);
    vkCmdDraw(pass.commands, 3, 1, 0, 0);
    if (renderer.overlay && !ui_vertices.empty()) {
        record_ui_overlay(pass.commands, *renderer.overlay, renderer.frame_index, ui_vertices,
                          static_cast<float>(extent.width), static_cast<float>(extent.height));
    }
    vkCmdEndRenderPass(pass.commands);
}

}  // namespace ilvo
