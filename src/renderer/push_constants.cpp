/*
 * Packs one draw and its material into the 128-byte DrawPushConstants. When the draw's flags ask
 * for it, the draw's tint replaces the material's base colour.
 */
#include "renderer/push_constants.h"

#include <algorithm>

namespace ilvo {

DrawPushConstants draw_push_constants(const SceneDraw& draw, const SceneMaterial& material, DrawPass pass,
                                      std::uint32_t cascade) {
    DrawPushConstants constants{};
    constants.model = draw.transform;
    constants.base_color = (draw.flags & DRAW_USE_TINT) != 0 ? draw.tint : material.base_color;
    constants.pbr_factors = {material.metallic, material.roughness, material.alpha_threshold, material.normal_scale};
    // With a tint texture the scale is at least 0.001, so a scale of 0 becomes 0.001 and 0 keeps
    // meaning no tint texture.
    const float tint_scale = draw.tint_texture == 1 ? std::max(draw.tint_texture_scale, 0.001f) : 0.0f;
    constants.draw_params = {static_cast<float>(material.alpha_mode), material.occlusion_in_arm != 0 ? 1.0f : 0.0f,
                             tint_scale, static_cast<float>(draw.joint_base)};
    const float cascade_index = pass == DrawPass::shadow ? static_cast<float>(cascade) : 0.0f;
    constants.extra = {material.specular_strength, cascade_index, 0.0f, 0.0f};
    return constants;
}

}  // namespace ilvo
