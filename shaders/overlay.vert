#version 450
// User-interface vertices in pixels (origin top-left, y down) with an
// sRGB-encoded colour.

layout(push_constant) uniform Screen {
    vec4 size;  // width, height, 0, 0
} screen;

layout(location = 0) in vec2 in_position;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_colour;

layout(location = 0) out vec2 out_uv;
layout(location = 1) out vec4 out_colour;

void main() {
    out_uv = in_uv;
    out_colour = vec4(pow(in_colour.rgb, vec3(2.2)), in_colour.a);
    gl_Position = vec4(in_position / screen.size.xy * 2.0 - 1.0, 0.0, 1.0);
}
