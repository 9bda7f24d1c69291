#version 450
#extension GL_GOOGLE_include_directive : require
// Skinned character geometry for the main pass.
#include "frame_uniforms.glsl"
#include "draw_constants.glsl"
#include "skinning.glsl"

layout(location = 0) in vec3 in_position;
layout(location = 1) in vec3 in_normal;
layout(location = 2) in vec2 in_uv;

layout(location = 0) out vec3 out_world;
layout(location = 1) out vec3 out_normal;
layout(location = 2) out vec2 out_uv;

void main() {
    const mat4 skin = skin_matrix();
    const vec4 world = pc.model * skin * vec4(in_position, 1.0);
    out_world = world.xyz;
    out_normal = normalize(mat3(pc.model) * (mat3(skin) * in_normal));
    out_uv = in_uv;
    gl_Position = u.view_proj * world;
}
