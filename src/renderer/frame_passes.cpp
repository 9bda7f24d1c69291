/*
 * Builds each frame's data and records its render passes into a command buffer. prepare_frame_data
 * fills the mapped uniform and joint buffers, culls and sorts the draw lists, and settles the
 * shadow plan, band lists and added lists held on the Renderer. The record_* functions then read
 * that state. Shadow recording may draw into the kept atlas, then copy kept depth into the sampled
 * atlas, then draw into the sampled atlas, in that order. BatchedPass spreads a long draw list
 * over several instances of a render pass: when its triangle budget runs out it ends the pass and
 * begins it again, binding the frame set and setting the view each time.
 */
#include "renderer/frame_passes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "renderer/draw_batches.h"
#include "renderer/draw_order.h"
#include "renderer/kept_casters.h"
#include "renderer/kept_layout.h"
#include "renderer/vk_draw_sink.h"
#include "vk_context/image_barrier.h"

namespace ilvo {
namespace {

// Viewport and scissor cover the same rectangle, with the full 0 to 1 depth range.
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

// The render area is always the whole extent. With an empty clears span no clear values are
// passed, as in the AO passes and the later parts of a batched pass.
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

// Binds the per-frame descriptor set at set 0 of the shared pipeline layout, with no dynamic
// offsets.
void bind_frame_set(const Renderer& renderer, const PassRecording& pass) {
    vkCmdBindDescriptorSets(pass.commands, VK_PIPELINE_BIND_POINT_GRAPHICS, renderer.pipeline_layout, 0, 1,
                            &pass.frame_set, 0, nullptr);
}

// The ScenePipeline value is used directly as an index into renderer.pipelines, so the enum order
// must match that array.
void bind_pipeline(const Renderer& renderer, VkCommandBuffer commands, ScenePipeline pipeline) {
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS,
                      renderer.pipelines[static_cast<std::size_t>(pipeline)]);
}

// Both AO passes begin renderer.passes.ao with no clear values, whatever framebuffer they target.
// They then issue one draw of three vertices and one instance; no vertex or index buffer is bound
// here.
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

// Each cascade takes a quadrant of the square atlas, half its size on each side; for example, a
// 4096-texel atlas gives 2048-texel cascades.
constexpr std::uint32_t CASCADE_SIZE = SHADOW_ATLAS_SIZE / 2;

// Top-left texel of the cascade's quadrant, used as the viewport and scissor offset.
VkOffset2D cascade_corner(std::uint32_t cascade) {
    const TexelRect quadrant = cascade_quadrant(cascade);
    return {quadrant.x, quadrant.y};
}

// Width and height are cast to unsigned, so callers pass non-negative sizes.
VkRect2D vk_rect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {{x, y}, {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)}};
}

// What the sampled shadow pass does in one cascade: nothing, or clear it
// first or not, then draw lists into it.
struct CascadeDrawing {
    // When false the cascade is skipped entirely: no clear and no draws, so the depth it held
    // before stays.
    bool active = false;
    // Clears the cascade's whole quadrant to depth 1.0 before its lists are drawn.
    bool clear = false;
    // Drawn in array order; an empty span draws nothing.
    std::array<std::span<const std::uint32_t>, 3> lists;
};
using AtlasDrawing = std::array<CascadeDrawing, CASCADE_COUNT>;

// A render pass that ends and begins again between batches of draws: its
// first part may clear, the parts after it keep what the last one drew.
struct PassParts {
    // Begun once, by the constructor, with the clear values.
    VkRenderPass first = VK_NULL_HANDLE;
    // Begun each time the triangle budget runs out, always with no clear values, so earlier depth
    // is kept.
    VkRenderPass more = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    Extent extent;
    std::span<const VkClearValue> clears;  // of the first part
};

// Begins its first part on construction and must be closed with end() after the last draw, because
// nothing ends it implicitly. It holds references to renderer and pass, so both must outlive it.
class BatchedPass {
public:
    BatchedPass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass, const PassParts& parts,
                DrawPass draw_pass)
        : renderer_(renderer), pass_(pass), parts_(parts), draw_pass_(draw_pass), sink_(pass.commands, renderer, gpu) {
        // begin binds the frame set and resets the triangle count; no view is set until set_rect
        // or set_view is called.
        begin(parts.first, parts.clears);
    }

    void set_rect(VkOffset2D corner, std::uint32_t width, std::uint32_t height) {
        set_view({corner, {width, height}}, {corner, {width, height}});
    }

    // Draws through `view`, which may reach past the framebuffer, land only
    // in `scissor`, which lies within it.
    void set_view(const VkRect2D& view, const VkRect2D& scissor) {
        // The rectangles are kept so that apply_view can set them again in each later part.
        rect_ = view;
        scissor_ = scissor;
        apply_view();
    }

    // Takes as many draws from the front of list as draw_batch allows, given the triangles already
    // drawn in the open part. When none fit, it ends the part and begins parts_.more, which resets
    // used_ and clears nothing, then sets the view again and retries. Every recorded draw gets the
    // same cascade index.
    void draw(std::span<const std::uint32_t> list, std::uint32_t cascade) {
        while (!list.empty()) {
            const DrawBatch batch = draw_batch(pass_.source, list, draw_pass_, used_, renderer_.batch_triangles);
            if (batch.draws == 0) {
                end();
                begin(parts_.more, {});
                apply_view();
                continue;
            }
            record_draw_list(sink_, pass_.source, list.first(batch.draws), draw_pass_, cascade, pass_.uploaded_joints);
            // The used_ count grows by the batch's triangles and the drawn entries are dropped
            // from the front, so the loop ends once the list is empty.
            used_ += batch.triangles;
            list = list.subspan(batch.draws);
        }
    }

    // Ends only the part that is currently open.
    void end() const { vkCmdEndRenderPass(pass_.commands); }

private:
    void apply_view() const {
        const VkViewport viewport{static_cast<float>(rect_.offset.x),
                                  static_cast<float>(rect_.offset.y),
                                  static_cast<float>(rect_.extent.width),
                                  static_cast<float>(rect_.extent.height),
                                  0.0f,
                                  1.0f};
        vkCmdSetViewport(pass_.commands, 0, 1, &viewport);
        vkCmdSetScissor(pass_.commands, 0, 1, &scissor_);
    }

    // Rebinding the frame set here covers both the first part and every part begun after the
    // budget runs out.
    void begin(VkRenderPass render_pass, std::span<const VkClearValue> clears) {
        begin_pass(pass_.commands, render_pass, parts_.framebuffer, parts_.extent, clears);
        bind_frame_set(renderer_, pass_);
        used_ = 0;
    }

    const Renderer& renderer_;
    const PassRecording& pass_;
    PassParts parts_;
    DrawPass draw_pass_;
    VkDrawSink sink_;
    VkRect2D rect_{};
    VkRect2D scissor_{};
    std::uint64_t used_ = 0;  // triangles drawn in the open part
};

// Clears the depth aspect to 1.0 within area, on layer 0 only. vkCmdClearAttachments works only
// inside an open render pass, so callers use it after the BatchedPass has begun.
void clear_depth(VkCommandBuffer commands, const VkRect2D& area) {
    VkClearAttachment clear{};
    clear.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
    clear.clearValue.depthStencil = {1.0f, 0};
    const VkClearRect rect{area, 0, 1};
    vkCmdClearAttachments(commands, 1, &clear, 1, &rect);
}

void record_atlas_pass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass,
                       const AtlasDrawing& drawing) {
    // One shadow render pass serves both first and later parts, with no clear values. Cascades are
    // therefore cleared one at a time with clear_depth, and inactive cascades keep their depth.
    const PassParts parts{renderer.passes.shadow, renderer.passes.shadow, renderer.shadow_framebuffer,
                          {SHADOW_ATLAS_SIZE, SHADOW_ATLAS_SIZE}, {}};
    BatchedPass atlas(renderer, gpu, pass, parts, DrawPass::shadow);
    for (std::uint32_t i = 0; i < CASCADE_COUNT; ++i) {
        const CascadeDrawing& cascade = drawing[i];
        if (!cascade.active) continue;
        const VkRect2D whole{cascade_corner(i), {CASCADE_SIZE, CASCADE_SIZE}};
        atlas.set_rect(whole.offset, CASCADE_SIZE, CASCADE_SIZE);
        // The clear is recorded inside the open part. If a later list overflows into a new part,
        // the cleared and drawn depth stays in place.
        if (cascade.clear) clear_depth(pass.commands, whole);
        // Lists are drawn in the order record_shadow_pass fills them (still, added, moving), each
        // tagged with cascade index i.
        for (const std::span<const std::uint32_t> list : cascade.lists) atlas.draw(list, i);
    }
    atlas.end();
}

// Cascade indices past the last draw a band of a kept cascade's margin: the
// shadow programs scale the clip volume that reaches BAND_VIEW_TEXELS
// across to fit.
constexpr std::uint32_t BAND_CASCADE = CASCADE_COUNT;

// Into the kept atlas: each cascade the plan redraws, where a fresh drawing
// into the sampled atlas would draw it, and each band it draws. A band is
// drawn through the frame's light matrix, whose cascade lies the shift from
// where the kept depth was drawn.
void record_kept_pass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass) {
    // As with the sampled atlas, one render pass serves every part with no clear values, and each
    // area drawn here is cleared explicitly first.
    const PassParts parts{renderer.passes.kept_shadow, renderer.passes.kept_shadow, renderer.kept_shadow_framebuffer,
                          {KEPT_ATLAS_WIDTH, KEPT_ATLAS_HEIGHT}, {}};
    BatchedPass atlas(renderer, gpu, pass, parts, DrawPass::shadow);
    for (std::uint32_t i = 0; i < CASCADE_COUNT; ++i) {
        const CascadeWork& work = renderer.shadow_plan.cascades[i];
        // pieces[0] is the whole cascade's stored place and the bands follow it, so band b uses
        // pieces[b + 1].
        const std::array<KeptPiece, 5> pieces = kept_pieces(i);
        if (work.redraw_kept) {
            const VkRect2D whole = vk_rect(pieces[0].stored_x, pieces[0].stored_y, CASCADE_TEXELS, CASCADE_TEXELS);
            atlas.set_rect(whole.offset, CASCADE_SIZE, CASCADE_SIZE);
            clear_depth(pass.commands, whole);
            // Only the cascade's still casters are drawn into its kept place.
            atlas.draw(renderer.casters.still[i], i);
        }
        for (std::size_t b = 0; b < work.draw_bands.size(); ++b) {
            if (!work.draw_bands[b]) continue;
            const KeptPiece& band = pieces[b + 1];
            const std::int32_t margin = SHIFT_LIMITS[i];
            const VkRect2D stored = vk_rect(band.stored_x, band.stored_y, band.area.width, band.area.height);
            // The viewport origin starts at the band's stored corner. It moves back by the band's
            // place within the cascade, forward by the cascade's margin and the frame's shift, and
            // back by BAND_VIEW_REACH. For example, stored_x 100, area.x 20, margin 8, shift_x 3
            // and reach 16 give 100 - 20 + 8 + 3 - 16 = 75. The scissor stays on the stored rect,
            // so only the band is written.
            atlas.set_view(vk_rect(band.stored_x - band.area.x + margin + work.shift_x - BAND_VIEW_REACH,
                                   band.stored_y - band.area.y + margin + work.shift_y - BAND_VIEW_REACH,
                                   BAND_VIEW_TEXELS, BAND_VIEW_TEXELS),
                           stored);
            clear_depth(pass.commands, stored);
            // Band draws carry cascade index i + BAND_CASCADE, so cascade 1 draws its bands as
            // CASCADE_COUNT + 1.
            atlas.draw(renderer.bands[i][b], i + BAND_CASCADE);
        }
    }
    atlas.end();
}

// Copies the kept depth of the cascades the plan names into the sampled atlas.
void record_kept_shadow_copy(const Renderer& renderer, VkCommandBuffer commands) {
    // The kept atlas must already be in TRANSFER_SRC_OPTIMAL, because no barrier for it is
    // recorded here.
    constexpr VkPipelineStageFlags tests =
        VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    // After the last frame's sampling and drawing into it.
    change_image_layout(commands, renderer.shadow_atlas.image, 0, 1,
                        {.from = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                         .to = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         .from_access = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                         .to_access = VK_ACCESS_TRANSFER_WRITE_BIT,
                         .from_stage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | tests,
                         .to_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
                         .aspect = VK_IMAGE_ASPECT_DEPTH_BIT});
    // There is room for three copies per cascade, so kept_copies must return at most three; count
    // tracks how many are filled.
    std::array<VkImageCopy, CASCADE_COUNT * 3> regions{};
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < CASCADE_COUNT; ++i) {
        const CascadeWork& work = renderer.shadow_plan.cascades[i];
        if (!work.copy) continue;
        // Regions are computed from the cascade index and this frame's shift for that cascade.
        const KeptCopies copies = kept_copies(i, work.shift_x, work.shift_y);
        for (std::size_t c = 0; c < copies.count; ++c) {
            const TexelCopy& copy = copies.copies[c];
            VkImageCopy& region = regions[count++];
            // The depth aspect of mip 0 and layer 0 on both images, with an extent depth of 1.
            region.srcSubresource = {VK_IMAGE_ASPECT_DEPTH_BIT, 0, 0, 1};
            region.srcOffset = {copy.from_x, copy.from_y, 0};
            region.dstSubresource = region.srcSubresource;
            region.dstOffset = {copy.to_x, copy.to_y, 0};
            region.extent = {static_cast<std::uint32_t>(copy.width), static_cast<std::uint32_t>(copy.height), 1};
        }
    }
    // Only the first count entries of regions are passed.
    vkCmdCopyImage(commands, renderer.kept_shadows.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                   renderer.shadow_atlas.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, count, regions.data());
    // Before the moving casters are drawn over it and the main pass samples it.
    change_image_layout(commands, renderer.shadow_atlas.image, 0, 1,
                        {.from = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         .to = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                         .from_access = VK_ACCESS_TRANSFER_WRITE_BIT,
                         .to_access = VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                                      VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                         .from_stage = VK_PIPELINE_STAGE_TRANSFER_BIT,
                         .to_stage = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | tests,
                         .aspect = VK_IMAGE_ASPECT_DEPTH_BIT});
}

// A cascade's lookups land within about 0.0044 of its half-width of the
// looked-up point (normal offset 0.0015, filter taps and their bilinear
// neighbours 3 texels of 0.001); the margin is well past that.
constexpr float SHADOW_REACH_PER_EXTENT = 0.02f;

// Planes come from the same matrices written into the uniforms. Each kept frustum also passes plus
// and minus KEPT_CLIP_REACH to frustum_planes as extra bounds. shadow_reach scales with the
// cascade's extent, so an extent of 50 gives 1.0.
CullView cull_view(const FrameUniforms& uniforms, Vec3 camera) {
    CullView view;
    view.camera_position = camera;
    view.view = frustum_planes(uniforms.view_proj);
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        view.cascades[i] = frustum_planes(uniforms.cascade_view_proj[i]);
        view.kept_cascades[i] = frustum_planes(uniforms.cascade_view_proj[i], -KEPT_CLIP_REACH, KEPT_CLIP_REACH,
                                               -KEPT_CLIP_REACH, KEPT_CLIP_REACH);
        view.shadow_reach[i] = SHADOW_REACH_PER_EXTENT * CASCADE_EXTENTS[i];
    }
    view.away_from_sun = {-SUN_DIRECTION.x, -SUN_DIRECTION.y, -SUN_DIRECTION.z};
    return view;
}

}  // namespace

// Order matters here. The cache follows the scene and holds the new cascade places before the
// uniforms are built. Lists are culled and sorted before casters are split. The plan is built from
// the cache before commit_shadows updates it, and find_added then reads kept depth through cache,
// which is the same object, after that commit.
std::uint32_t prepare_frame_data(Renderer& renderer, FrameResources& frame, const DrawSource& source,
                                 const FrameInput& input) {
    follow_scene(renderer.shadow_cache, source.scene_draws);
    FrameView view{input.camera, renderer.swapchain.extent.width, renderer.swapchain.extent.height, renderer.ao_debug,
                   cascade_places(input.camera)};
    hold_places(renderer.shadow_cache, view.cascades);
    const FrameUniforms uniforms = frame_uniforms(view, renderer.sky.bake);
    // The buffers are host-visible and coherent, so a plain memcpy needs no flush.
    std::memcpy(frame.uniforms.mapped, &uniforms, sizeof(uniforms));
    // Joints beyond MAX_JOINTS are dropped to fit a buffer sized for MAX_JOINTS matrices; for
    // example, 300 joints with a limit of 256 upload 256. With no joints nothing is copied.
    const auto uploaded = static_cast<std::uint32_t>(std::min<std::size_t>(input.joints.size(), MAX_JOINTS));
    if (uploaded > 0) std::memcpy(frame.joints.mapped, input.joints.data(), std::size_t{uploaded} * sizeof(Mat4));

    const CullView culling = cull_view(uniforms, input.camera.position);
    cull_draws(source, culling, renderer.lists);
    sort_main_list(renderer.lists.main, source);
    sort_shadow_list(renderer.lists.depth, source);
    for (std::vector<std::uint32_t>& cascade : renderer.lists.cascades) sort_shadow_list(cascade, source);
    renderer.draw_count = static_cast<std::uint32_t>(renderer.lists.main.size());

    split_casters(source, renderer.lists.cascades, renderer.lists.kept_cascades, renderer.casters);
    const ShadowCache& cache = renderer.shadow_cache;
    CascadeFrame cascades{view.cascades, uniforms.cascade_view_proj, {}};
    for (std::size_t i = 0; i < CASCADE_COUNT; ++i) {
        const std::optional<StillDepth>& kept = cache.kept[i];
        const auto lost = [&](const std::vector<std::uint32_t>& casters) {
            return kept_casters_lost(source, casters, input.camera.position, culling.cascades[i]);
        };
        // A cascade counts as lost only when it has kept depth and either its kept casters or any
        // band's casters are lost, as judged by kept_casters_lost against this frame's culled
        // cascade planes.
        cascades.lost[i] = kept && (lost(kept->casters) || std::any_of(kept->bands.begin(), kept->bands.end(), lost));
    }
    renderer.shadow_plan = plan_shadows(cache, cascades, renderer.casters, renderer.keep_shadows_from);
    for (std::uint32_t i = 0; i < CASCADE_COUNT; ++i) {
        const CascadeWork& work = renderer.shadow_plan.cascades[i];
        // Fills renderer.bands[i] according to the plan; only the bands the plan draws are sorted.
        find_band_casters(source, cascades.lights[i], CASCADE_TEXELS, SHIFT_LIMITS[i], work,
                          renderer.casters.kept_still[i], renderer.bands[i]);
        for (std::size_t b = 0; b < work.draw_bands.size(); ++b) {
            if (work.draw_bands[b]) sort_shadow_list(renderer.bands[i][b], source);
        }
    }
    // commit_shadows receives the plan before without_kept_atlas strips the kept-atlas work when
    // keeps_shadows is false.
    commit_shadows(renderer.shadow_cache, renderer.shadow_plan, cascades, renderer.casters, renderer.bands);
    if (!renderer.keeps_shadows) renderer.shadow_plan = without_kept_atlas(renderer.shadow_plan);
    for (std::uint32_t i = 0; i < CASCADE_COUNT; ++i) {
        const CascadeWork& work = renderer.shadow_plan.cascades[i];
        if (!work.draw_added) continue;
        // This dereferences cache.kept[i], so draw_added must only be set for cascades that hold
        // kept depth.
        find_added(source, cascades.lights[i], CASCADE_TEXELS, SHIFT_LIMITS[i], work, renderer.casters.still[i],
                   *cache.kept[i], renderer.added[i], renderer.caster_marks);
    }
    return uploaded;
}

void record_shadow_pass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass) {
    const ShadowPlan& plan = renderer.shadow_plan;
    const CascadeCasters& casters = renderer.casters;
    // The kept pass comes first, then the copy of kept depth into the sampled atlas, then sampled
    // drawing over it; each step is skipped when the plan has none of that work.
    if (plan.any_kept_drawing()) record_kept_pass(renderer, gpu, pass);
    if (plan.any_copy()) record_kept_shadow_copy(renderer, pass.commands);
    if (plan.any_sampled_drawing()) {
        AtlasDrawing sampled;
        for (std::uint32_t i = 0; i < CASCADE_COUNT; ++i) {
            const CascadeWork& work = plan.cascades[i];
            const auto list_if = [](bool drawn, const std::vector<std::uint32_t>& list) {
                return drawn ? std::span<const std::uint32_t>(list) : std::span<const std::uint32_t>();
            };
            // A cascade is active when it redraws, draws moving casters or draws added ones. Only
            // a redraw clears it and draws the still list, and the moving list is passed whenever
            // the cascade is active.
            sampled[i] = {work.redraw_sampled || work.draw_moving || work.draw_added,
                          work.redraw_sampled,
                          {list_if(work.redraw_sampled, casters.still[i]), list_if(work.draw_added, renderer.added[i]),
                           casters.moving[i]}};
        }
        record_atlas_pass(renderer, gpu, pass, sampled);
    }
}

void record_depth_prepass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass) {
    const Extent extent = renderer.swapchain.extent;
    VkClearValue clear{};
    clear.depthStencil = {0.0f, 0};
    // Depth is cleared to 0.0 in the first part only; later parts use more_depth with no clears.
    // Every draw carries cascade index 0.
    const PassParts parts{renderer.passes.depth, renderer.passes.more_depth, renderer.targets.depth_framebuffer, extent,
                          std::span(&clear, 1)};
    BatchedPass depth(renderer, gpu, pass, parts, DrawPass::depth);
    depth.set_rect({0, 0}, extent.width, extent.height);
    depth.draw(renderer.lists.depth, 0);
    depth.end();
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
    // Colour is cleared to opaque black and depth to 0.0, while clears[2] stays zeroed.
    std::array<VkClearValue, 3> clears{};
    clears[0].color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    clears[1].depthStencil = {0.0f, 0};
    begin_pass(pass.commands, renderer.passes.main, renderer.targets.main_framebuffers[image], extent, clears);
    set_view_rect(pass.commands, 0, 0, extent.width, extent.height);
    bind_frame_set(renderer, pass);
    VkDrawSink sink(pass.commands, renderer, gpu);
    record_draw_list(sink, pass.source, renderer.lists.main, DrawPass::main, 0, pass.uploaded_joints);
    // The sky is drawn after the main list, as a single three-vertex draw with the sky pipeline.
    bind_pipeline(renderer, pass.commands, ScenePipeline::sky);
    vkCmdDraw(pass.commands, 3, 1, 0, 0);
    if (renderer.overlay && !ui_vertices.empty()) {
        record_ui_overlay(pass.commands, *renderer.overlay, renderer.frame_index, ui_vertices,
                          static_cast<float>(extent.width), static_cast<float>(extent.height));
    }
    vkCmdEndRenderPass(pass.commands);
}

}  // namespace ilvo
