/*
 * A DrawCommandSink that records straight into one Vulkan command buffer. It holds references to
 * the renderer and the scene's GPU data, so both must outlive the sink, and it owns nothing it
 * would have to destroy.
 */
#pragma once
// The draw recording's sink that writes into a Vulkan command buffer.

#include <vulkan/vulkan.h>

#include "renderer/draw_recording.h"
#include "renderer/renderer.h"

namespace ilvo {

class VkDrawSink final : public DrawCommandSink {
public:
    VkDrawSink(VkCommandBuffer commands, const Renderer& renderer, const SceneGpu& gpu)
        : commands_(commands), renderer_(renderer), gpu_(gpu) {}

    void bind_geometry(bool skinned) override;
    void bind_pipeline(ScenePipeline pipeline) override;
    void bind_material(std::uint32_t material) override;
    void push_constants(const DrawPushConstants& constants) override;
    void draw_indexed(std::uint32_t index_count, std::uint32_t first_index, std::int32_t vertex_offset) override;

private:
    VkCommandBuffer commands_;
    const Renderer& renderer_;
    const SceneGpu& gpu_;
};

}  // namespace ilvo
