// View-space positions from the depth pre-pass, for the AO programs. Needs
// frame_uniforms.glsl first.
layout(set = 0, binding = 4) uniform sampler2D depth_target;

ivec2 screen_size() { return ivec2(u.viewport.xy); }

// The view-space point of pixel q, clamped onto the screen.
vec3 view_at(ivec2 q) {
    q = clamp(q, ivec2(0), screen_size() - 1);
    const vec2 ndc = ((vec2(q) + 0.5) * u.viewport.zw) * 2.0 - 1.0;
    const vec4 v = u.inv_proj * vec4(ndc, texelFetch(depth_target, q, 0).r, 1.0);
    return v.xyz / v.w;
}

// The surface's horizontal and vertical steps at p, each taken toward the
// neighbour nearer in depth, so edges do not bend the normal.
void surface_steps(ivec2 p, vec3 P, out vec3 horizontal, out vec3 vertical) {
    const vec3 right = view_at(p + ivec2(1, 0));
    const vec3 left = view_at(p - ivec2(1, 0));
    horizontal = abs(right.z - P.z) < abs(P.z - left.z) ? right - P : P - left;
    const vec3 below = view_at(p + ivec2(0, 1));
    const vec3 above = view_at(p - ivec2(0, 1));
    vertical = abs(below.z - P.z) < abs(P.z - above.z) ? below - P : P - above;
}
