/*
 * Makes what the renderer needs from the Vulkan context alone, then starts the sky bake and the
 * pipeline compile on threads of their own. The surface format is queried before any swapchain
 * exists, so the main pass can be made for it; create_renderer later compares it with the real
 * swapchain's format. If the passes or layouts fail, destroy_renderer frees what was made, and no
 * thread has started yet.
 */
#include "renderer/renderer_start.h"

#include "renderer/frame_resources.h"
#include "renderer/pipelines.h"
#include "renderer/render_passes.h"
#include "swapchain/swapchain.h"

namespace ilvo {
namespace {

Status create_layouts_and_passes(RendererStart& start, const VkContext& context) {
    Result<SurfaceFormat> format = swapchain_surface_format(context);
    if (!format) return std::move(format).take_error();
    start.pass_format = static_cast<VkFormat>(format->format);
    Renderer& renderer = start.renderer;
    if (Status s = create_render_passes(context, start.pass_format, renderer.passes); !s) return s;
    if (Status s = create_set_layouts(renderer, context); !s) return s;
    Result<VkPipelineLayout> layout =
        create_scene_pipeline_layout(context, renderer.frame_set_layout, renderer.material_set_layout);
    if (!layout) return std::move(layout).take_error();
    renderer.pipeline_layout = *layout;
    return {};
}

}  // namespace

Result<RendererStart> start_renderer(const VkContext& context) {
    RendererStart start;
    if (Status s = create_layouts_and_passes(start, context); !s) {
        destroy_renderer(start.renderer, context);
        return std::move(s).take_error();
    }
    // std::launch::async makes each task run on a new thread rather than be deferred until get().
    start.sky = std::async(std::launch::async, bake_game_sky);
    // std::async copies its arguments, so the thread works from its own copies of the context, the
    // pass handles and the layout handle.
    start.pipelines = std::async(std::launch::async, compile_scene_pipelines, context, start.renderer.passes,
                                 start.renderer.pipeline_layout);
    return start;
}

}  // namespace ilvo
