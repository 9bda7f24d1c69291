/*
 * Turns each draw-sink call into one Vulkan command in the held command buffer. Vertex, index and
 * material data come from the scene's GPU buffers, while pipelines and the layout come from the
 * renderer.
 */
#include "renderer/vk_draw_sink.h"

#include <array>

namespace ilvo {

void VkDrawSink::bind_geometry(bool skinned) {
    constexpr std::array<VkDeviceSize, 2> offsets{0, 0};
    if (skinned) {
        // Skinned geometry binds two vertex streams, vertices at binding 0 and skin data at
        // binding 1, both from offset 0.
        const std::array<VkBuffer, 2> buffers{gpu_.skinned_vertex_buffer.buffer, gpu_.skin_buffer.buffer};
        vkCmdBindVertexBuffers(commands_, 0, 2, buffers.data(), offsets.data());
        vkCmdBindIndexBuffer(commands_, gpu_.skinned_index_buffer.buffer, 0, VK_INDEX_TYPE_UINT32);
    } else {
        vkCmdBindVertexBuffers(commands_, 0, 1, &gpu_.vertex_buffer.buffer, offsets.data());
        vkCmdBindIndexBuffer(commands_, gpu_.index_buffer.buffer, 0, VK_INDEX_TYPE_UINT32);
    }
}

void VkDrawSink::bind_pipeline(ScenePipeline pipeline) {
    // The ScenePipeline value is used directly as an index into the renderer's pipeline array.
    vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS,
                      renderer_.pipelines[static_cast<std::size_t>(pipeline)]);
}

void VkDrawSink::bind_material(std::uint32_t material) {
    // Only set 1 is rebound per material, so set 0 stays as it was bound before.
    vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, renderer_.pipeline_layout, 1, 1,
                            &gpu_.material_sets[material], 0, nullptr);
}

void VkDrawSink::push_constants(const DrawPushConstants& constants) {
    vkCmdPushConstants(commands_, renderer_.pipeline_layout, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT,
                       0, sizeof(DrawPushConstants), &constants);
}

void VkDrawSink::draw_indexed(std::uint32_t index_count, std::uint32_t first_index, std::int32_t vertex_offset) {
    // Draws one instance, and vertex_offset is added to every index read.
    vkCmdDrawIndexed(commands_, index_count, 1, first_index, vertex_offset, 0);
}

}  // namespace ilvo
