#pragma once
// The GPU side of the user interface: the font atlas as a texture and one
// alpha-blended pipeline that draws the frame's UI vertices over the scene
// and the sky at the end of the main pass. Built only when the client is
// online; the renderer owns it and destroys it.

#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <span>

#include "common/result.h"
#include "renderer/hud_vertex.h"
#include "renderer/ui_vertex_limit.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/vk_context.h"

namespace ilvo {

struct Renderer;

// One-byte coverage values, rows top to bottom, tightly packed.
struct AtlasPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> coverage;
};

struct UiOverlay {
    GpuImage atlas;
    VkSampler sampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    std::array<GpuBuffer, 2> vertex_buffers;  // one per frame in flight, persistently mapped
};

// Uploads the atlas and builds the overlay into `renderer`.
Status create_ui_overlay(Renderer& renderer, const VkContext& context, const AtlasPixels& atlas);

// Destroys the atlas and the vertex buffers, which go with the renderer's
// images and buffers.
void destroy_ui_overlay_resources(const VkContext& context, UiOverlay& overlay);

// Destroys the pipeline, its layout, the descriptor pool and set layout and
// the sampler.
void destroy_ui_overlay_pipeline(const VkContext& context, UiOverlay& overlay);

// Inside the main pass: copies up to MAX_UI_VERTICES vertices into the
// buffer of frame `frame` and draws them. Records nothing without vertices.
void record_ui_overlay(VkCommandBuffer commands, UiOverlay& overlay, std::uint32_t frame,
                       std::span<const HudVertex> vertices, float width, float height);

}  // namespace ilvo
