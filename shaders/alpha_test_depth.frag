#version 450
#extension GL_GOOGLE_include_directive : require
// Depth-only passes: masked materials drop the texels below their cutoff.
#include "draw_constants.glsl"

layout(set = 1, binding = 0) uniform sampler2D albedo_map;

layout(location = 0) in vec2 in_uv;

void main() {
    const int mode = int(round(pc.draw_params.x));
    if (mode == 1 && texture(albedo_map, in_uv).a * pc.base_color.a < pc.pbr_factors.z) discard;
}
