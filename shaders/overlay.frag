#version 450
// The vertex colour with its alpha scaled by the font atlas's coverage.

layout(set = 0, binding = 0) uniform sampler2D atlas;

layout(location = 0) in vec2 in_uv;
layout(location = 1) in vec4 in_colour;

layout(location = 0) out vec4 out_colour;

void main() {
    out_colour = vec4(in_colour.rgb, in_colour.a * texture(atlas, in_uv).r);
}
