#pragma once
// Turns a sorted draw list into commands: geometry buffers, pipeline and
// material set bound only when they change, then each draw's push constants
// and indexed draw. The commands go to a sink, so the recording is tested
// without a device; the renderer's sink writes them into a command buffer.

#include <cstdint>
#include <span>

#include "renderer/draw_source.h"
#include "renderer/push_constants.h"

namespace ilvo {

// The renderer's nineteen scene pipelines, in the order they are created.
// The opaque shadow and depth pipelines have no fragment stage: a draw that
// discards nothing leaves its depth to the fixed-function tests alone.
enum class ScenePipeline : std::uint8_t {
    main_static_0,
    main_skinned_0,
    main_static_1,
    main_skinned_1,
    main_static_2,
    main_skinned_2,
    main_static_3,
    main_skinned_3,
    sky,
    shadow_static,
    shadow_skinned,
    depth_static,
    depth_skinned,
    ao,
    ao_blur,
    shadow_static_opaque,
    shadow_skinned_opaque,
    depth_static_opaque,
    depth_skinned_opaque,
};
constexpr std::size_t SCENE_PIPELINE_COUNT = 19;

constexpr ScenePipeline main_pipeline(bool skinned, std::uint32_t key) {
    return static_cast<ScenePipeline>(2 * key + (skinned ? 1 : 0));
}

// Joint matrices per skinned draw, from its joint base on.
constexpr std::uint32_t JOINTS_PER_DRAW = 64;

class DrawCommandSink {
public:
    virtual ~DrawCommandSink() = default;
    // The static or the skinned vertex and index buffers.
    virtual void bind_geometry(bool skinned) = 0;
    virtual void bind_pipeline(ScenePipeline pipeline) = 0;
    // The material's descriptor set as set 1.
    virtual void bind_material(std::uint32_t material) = 0;
    virtual void push_constants(const DrawPushConstants& constants) = 0;
    virtual void draw_indexed(std::uint32_t index_count, std::uint32_t first_index, std::int32_t vertex_offset) = 0;
};

// Records `list` (draw indices of `source`) for `pass`; `cascade` counts only
// in the shadow pass. Skinned draws whose 64 joints reach past
// `uploaded_joints`, and draws with an unknown material, are skipped.
void record_draw_list(DrawCommandSink& sink, const DrawSource& source, std::span<const std::uint32_t> list,
                      DrawPass pass, std::uint32_t cascade, std::uint32_t uploaded_joints);

}  // namespace ilvo
