#version 450
#extension GL_GOOGLE_include_directive : require
// Static scene geometry for the main pass: world position, normal and
// texture coordinate for the lighting.
#include "frame_uniforms.glsl"
#include "draw_constants.glsl"

layout(location = 0) in vec3 in_position;
layout(location = 1) in vec3 in_normal;
layout(location = 2) in vec2 in_uv;

layout(location = 0) out vec3 out_world;
layout(location = 1) out vec3 out_normal;
layout(location = 2) out vec2 out_uv;

void main() {
    const vec4 world = pc.model * vec4(in_position, 1.0);
    out_world = world.xyz;
    out_normal = normalize(mat3(pc.model) * in_normal);
    out_uv = in_uv;
    gl_Position = u.view_proj * world;
}
