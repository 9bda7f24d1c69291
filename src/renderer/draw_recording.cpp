/*
 * Records a sorted draw list through a sink, remembering the bound geometry, pipeline key and
 * material so that each is bound only when it changes. Draws with an unknown material are skipped,
 * and so are skinned draws whose 64 joints lie past the uploaded ones. The main pass picks its
 * pipeline by pipeline key; shadow and depth passes pick between opaque and alpha-tested variants.
 */
#include "renderer/draw_recording.h"

#include <optional>

namespace ilvo {
namespace {

// Key 1 for the alpha-tested pipelines of the shadow and depth passes, 0 for
// the opaque ones.
ScenePipeline pass_pipeline(DrawPass pass, bool skinned, std::uint32_t key) {
    // Shadow and depth each have four variants: static or skinned, by opaque (key 0) or
    // alpha-tested (key 1).
    if (pass == DrawPass::shadow) {
        if (key == 0) return skinned ? ScenePipeline::shadow_skinned_opaque : ScenePipeline::shadow_static_opaque;
        return skinned ? ScenePipeline::shadow_skinned : ScenePipeline::shadow_static;
    }
    if (key == 0) return skinned ? ScenePipeline::depth_skinned_opaque : ScenePipeline::depth_static_opaque;
    return skinned ? ScenePipeline::depth_skinned : ScenePipeline::depth_static;
}

}  // namespace

void record_draw_list(DrawCommandSink& sink, const DrawSource& source, std::span<const std::uint32_t> list,
                      DrawPass pass, std::uint32_t cascade, std::uint32_t uploaded_joints) {
    std::optional<bool> bound_skinned;
    std::optional<std::uint32_t> bound_key;
    std::optional<std::uint32_t> bound_material;

    for (const std::uint32_t index : list) {
        const SceneDraw& draw = source.draw(index);
        const SceneMaterial* material = source.material_of(draw);
        if (material == nullptr) continue;
        const bool skinned = draw.skinned != 0;
        // The sum is widened to 64 bits so that a huge joint base cannot wrap past the check: with
        // 1024 joints uploaded, base 960 is drawn and base 961 is skipped.
        if (skinned && std::uint64_t{draw.joint_base} + JOINTS_PER_DRAW > uploaded_joints) continue;

        if (bound_skinned != skinned) {
            sink.bind_geometry(skinned);
            bound_skinned = skinned;
            // A geometry change forgets the pipeline, so the variant for the new geometry is bound
            // even when the key is unchanged.
            bound_key.reset();
        }
        const std::uint32_t key =
            pass == DrawPass::main ? pipeline_key(*material) : (material->alpha_mode != AlphaMode::opaque ? 1u : 0u);
        if (bound_key != key) {
            sink.bind_pipeline(pass == DrawPass::main ? main_pipeline(skinned, key)
                                                      : pass_pipeline(pass, skinned, key));
            bound_key = key;
        }
        if (bound_material != draw.material) {
            sink.bind_material(draw.material);
            bound_material = draw.material;
        }
        sink.push_constants(draw_push_constants(draw, *material, pass, cascade));

        // In the shadow pass, a draw with a shadow range draws that separate index range instead
        // of its full one.
        const bool shadow_range = pass == DrawPass::shadow && draw.shadow_range != 0;
        sink.draw_indexed(shadow_range ? draw.shadow_index_count : draw.index_count,
                          shadow_range ? draw.shadow_first_index : draw.first_index,
                          static_cast<std::int32_t>(draw.base_vertex));
    }
}

}  // namespace ilvo
