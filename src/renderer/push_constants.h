#pragma once
// The 128 bytes pushed for each draw, read by the vertex and fragment
// programs of the scene passes.

#include <cstddef>
#include <cstdint>

#include "renderer/draw_source.h"
#include "renderer/matrices.h"

namespace ilvo {

struct DrawPushConstants {
    Mat4 model;
    Vec4 base_color;   // the draw's tint when it asks for it, else the material's base colour
    Vec4 pbr_factors;  // metallic, roughness, alpha cutoff, normal scale
    // alpha mode; 1 when the ARM red channel is occlusion; tint-texture scale
    // (0 without a tint texture); joint base
    Vec4 draw_params;
    Vec4 extra;  // specular strength, cascade index (shadow pass only), 0, 0
};
static_assert(sizeof(DrawPushConstants) == 128);
static_assert(offsetof(DrawPushConstants, base_color) == 64);
static_assert(offsetof(DrawPushConstants, pbr_factors) == 80);
static_assert(offsetof(DrawPushConstants, draw_params) == 96);
static_assert(offsetof(DrawPushConstants, extra) == 112);

DrawPushConstants draw_push_constants(const SceneDraw& draw, const SceneMaterial& material, DrawPass pass,
                                      std::uint32_t cascade);

}  // namespace ilvo
