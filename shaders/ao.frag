#version 450
#extension GL_GOOGLE_include_directive : require
// Horizon-based ambient occlusion at full resolution from the depth
// pre-pass: three slices of eight steps each way, 1 where nothing occludes.
#include "frame_uniforms.glsl"
#include "view_reconstruction.glsl"

layout(location = 0) out float out_ao;

const int DITHER[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);

// 1 up to 0.4 R, falling to 0 at R.
float falloff(float s, float R) { return clamp(s * (-1.0 / (0.6 * R)) + (0.4 * R / (0.6 * R) + 1.0), 0.0, 1.0); }

bool on_screen(ivec2 q) { return all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, screen_size())); }

void main() {
    const ivec2 p = ivec2(gl_FragCoord.xy);
    if (texelFetch(depth_target, p, 0).r <= 0.0) {
        out_ao = 1.0;
        return;
    }
    const vec3 P = view_at(p);
    const vec3 V = normalize(-P);
    vec3 horizontal;
    vec3 vertical;
    surface_steps(p, P, horizontal, vertical);
    vec3 N = normalize(cross(horizontal, vertical));
    if (dot(N, V) < 0.0) N = -N;

    const float R = u.ao.x;
    const float radius = min(R * (abs(u.proj[1][1]) * 0.5 * u.viewport.y) / -P.z, u.ao.z);
    if (radius < 1.5) {
        out_ao = 1.0;
        return;
    }

    const int index = (p.x & 3) + 4 * (p.y & 3);
    const float b1 = float(DITHER[index]);
    const float b2 = float(DITHER[15 - index]);

    float visibility = 0.0;
    for (int s = 0; s < 3; ++s) {
        const float angle = (float(s) + b1 / 16.0) * PI / 3.0;
        const vec2 direction = vec2(cos(angle), sin(angle));
        const vec3 e = vec3(direction.x, -direction.y, 0.0);
        const vec3 axis = e - V * dot(e, V);
        const vec3 ortho = normalize(cross(axis, V));
        const vec3 pn = N - ortho * dot(N, ortho);
        const float len = length(pn);
        const float cn = clamp(dot(pn, V) / max(len, 0.00001), 0.0, 1.0);
        const float n = sign(dot(axis, pn)) * acos(cn);
        const float start_plus = cos(n + PI / 2.0);
        const float start_minus = cos(n - PI / 2.0);
        float h_plus = start_plus;
        float h_minus = start_minus;
        for (int j = 0; j < 8; ++j) {
            const float t = (float(j) + (b2 + 0.5) / 16.0) / 8.0;
            const vec2 offset = direction * (1.0 + t * t * (radius - 1.0));
            const ivec2 q_plus = ivec2(gl_FragCoord.xy + offset);
            const ivec2 q_minus = ivec2(gl_FragCoord.xy - offset);
            const vec3 d_plus = view_at(q_plus) - P;
            const vec3 d_minus = view_at(q_minus) - P;
            const float l_plus = length(d_plus);
            const float l_minus = length(d_minus);
            const float w_plus = on_screen(q_plus) ? falloff(l_plus, R) : 0.0;
            const float w_minus = on_screen(q_minus) ? falloff(l_minus, R) : 0.0;
            h_plus = max(h_plus, mix(start_plus, dot(d_plus, V) / max(l_plus, 0.00001), w_plus));
            h_minus = max(h_minus, mix(start_minus, dot(d_minus, V) / max(l_minus, 0.00001), w_minus));
        }
        const float g_minus = 2.0 * (n + clamp(-acos(clamp(h_minus, -1.0, 1.0)) - n, -PI / 2.0, PI / 2.0));
        const float g_plus = 2.0 * (n + clamp(acos(clamp(h_plus, -1.0, 1.0)) - n, -PI / 2.0, PI / 2.0));
        visibility += len * 0.25 *
                      ((cn + g_minus * sin(n) - cos(g_minus - n)) + (cn + g_plus * sin(n) - cos(g_plus - n)));
    }
    // Full effect nearer than 120 m, none beyond 220 m.
    const float near_weight = 1.0 - smoothstep(120.0, 220.0, -P.z);
    out_ao = mix(1.0, pow(clamp(visibility / 3.0, 0.0, 1.0), u.ao.y), near_weight);
}
