#include "renderer/draw_recording.h"

#include <optional>

namespace ilvo {
namespace {

ScenePipeline pass_pipeline(DrawPass pass, bool skinned) {
    if (pass == DrawPass::shadow) return skinned ? ScenePipeline::shadow_skinned : ScenePipeline::shadow_static;
    return skinned ? ScenePipeline::depth_skinned : ScenePipeline::depth_static;
}

}  // namespace

void record_draw_list(DrawCommandSink& sink, const DrawSource& source, std::span<const std::uint32_t> list,
                      DrawPass pass, std::uint32_t cascade, std::uint32_t uploaded_joints) {
    std::optional<bool> bound_skinned;
    std::optional<std::uint32_t> bound_key;  // in the shadow and depth passes: 0 once bound
    std::optional<std::uint32_t> bound_material;

    for (const std::uint32_t index : list) {
        const SceneDraw& draw = source.draw(index);
        const SceneMaterial* material = source.material_of(draw);
        if (material == nullptr) continue;
        const bool skinned = draw.skinned != 0;
        if (skinned && std::uint64_t{draw.joint_base} + JOINTS_PER_DRAW > uploaded_joints) continue;

        if (bound_skinned != skinned) {
            sink.bind_geometry(skinned);
            bound_skinned = skinned;
            bound_key.reset();
        }
        if (pass == DrawPass::main) {
            const std::uint32_t key = pipeline_key(*material);
            if (bound_key != key) {
                sink.bind_pipeline(main_pipeline(skinned, key));
                bound_key = key;
            }
        } else if (!bound_key) {
            sink.bind_pipeline(pass_pipeline(pass, skinned));
            bound_key = 0;
        }
        if (bound_material != draw.material) {
            sink.bind_material(draw.material);
            bound_material = draw.material;
        }
        sink.push_constants(draw_push_constants(draw, *material, pass, cascade));

        const bool shadow_range = pass == DrawPass::shadow && draw.shadow_range != 0;
        sink.draw_indexed(shadow_range ? draw.shadow_index_count : draw.index_count,
                          shadow_range ? draw.shadow_first_index : draw.first_index,
                          static_cast<std::int32_t>(draw.base_vertex));
    }
}

}  // namespace ilvo
