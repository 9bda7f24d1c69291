#pragma once
// The steps of one frame below draw_frame: the frame's data (uniforms,
// joints, culled and sorted lists) and the recording of each pass, in the
// order shadow, depth pre-pass, AO, AO blur, main.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <span>

#include "renderer/draw_source.h"
#include "renderer/renderer.h"

namespace ilvo {

// Fills the frame's uniform and joint buffers and the renderer's six draw
// lists; returns the number of joint matrices uploaded.
std::uint32_t prepare_frame_data(Renderer& renderer, FrameResources& frame, const DrawSource& source,
                                 const FrameInput& input);

struct PassRecording {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkDescriptorSet frame_set = VK_NULL_HANDLE;
    DrawSource source;
    std::uint32_t uploaded_joints = 0;
};

void record_shadow_pass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass);
void record_depth_prepass(const Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass);
void record_ao_pass(const Renderer& renderer, const PassRecording& pass);
void record_ao_blur_pass(const Renderer& renderer, const PassRecording& pass);
// Into the framebuffer of swapchain image `image`: the main list, the sky,
// then the overlay when it exists and there are vertices.
void record_main_pass(Renderer& renderer, const SceneGpu& gpu, const PassRecording& pass, std::uint32_t image,
                      std::span<const HudVertex> ui_vertices);

}  // namespace ilvo
