#pragma once
// The per-frame descriptor set (uniforms, shadow atlas, joints, sky and the
// size-dependent targets) and the per-material set layout, with each frame
// in flight's uniform and joint buffers.

#include "common/result.h"
#include "renderer/renderer.h"
#include "vk_context/vk_context.h"

namespace ilvo {

// Set layouts 0 (the frame's) and 1 (a material's).
Status create_set_layouts(Renderer& renderer, const VkContext& context);

// The target sampler, the frame pool, then per frame its buffers and set 0
// with all seven bindings written. Needs the set layouts, the shadow atlas,
// the sky and the render targets.
Status create_frame_resources(Renderer& renderer, const VkContext& context);

// Points bindings 4, 5 and 6 of both frames' set 0 at the current sampled
// depth, raw AO and blurred AO.
void write_target_descriptors(Renderer& renderer, const VkContext& context);

}  // namespace ilvo
