#version 450
#extension GL_GOOGLE_include_directive : require
// A 4 x 4 blur of the raw ambient occlusion that keeps to the pixel's own
// surface: neighbours off its plane weigh little.
#include "frame_uniforms.glsl"
#include "view_reconstruction.glsl"

layout(set = 0, binding = 5) uniform sampler2D raw_ao;

layout(location = 0) out float out_ao;

void main() {
    const ivec2 p = ivec2(gl_FragCoord.xy);
    const vec3 P = view_at(p);
    vec3 horizontal;
    vec3 vertical;
    surface_steps(p, P, horizontal, vertical);
    const vec3 Nb = normalize(cross(horizontal, vertical));
    float sum = 0.0;
    float weights = 0.0;
    for (int y = -2; y <= 1; ++y) {
        for (int x = -2; x <= 1; ++x) {
            const ivec2 q = clamp(p + ivec2(x, y), ivec2(0), screen_size() - 1);
            const float off_plane = dot(view_at(q) - P, Nb) / (0.02 - 0.015 * P.z);
            const float w = 1.0 / (1.0 + off_plane * off_plane);
            sum += texelFetch(raw_ao, q, 0).r * w;
            weights += w;
        }
    }
    out_ao = sum / max(weights, 0.00001);
}
