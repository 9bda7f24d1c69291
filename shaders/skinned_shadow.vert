#version 450
#extension GL_GOOGLE_include_directive : require
// Skinned geometry into one shadow cascade.
#include "frame_uniforms.glsl"
#include "draw_constants.glsl"
#include "kept_margin.glsl"
#include "skinning.glsl"

layout(location = 0) in vec3 in_position;
layout(location = 2) in vec2 in_uv;

layout(location = 0) out vec2 out_uv;

void main() {
    out_uv = in_uv;
    const int cascade = int(pc.extra.y + 0.5);
    gl_Position = u.cascade_view_proj[cascade % 4] * pc.model * skin_matrix() * vec4(in_position, 1.0);
    fit_kept_margin(cascade);
}
