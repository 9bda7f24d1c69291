// View-space positions from the depth pre-pass, for the AO programs. Needs
// frame_uniforms.glsl first.
layout(set = 0, binding = 4) uniform sampler2D depth_target;

ivec2 screen_size() { return ivec2(u.viewport.xy); }

// The view-space point of pixel q, clamped onto the screen. The inverse of
// the camera's projection has five entries that are not zero; the others
// are exact zeros, whose products add nothing to the full matrix product,
// so only the five are multiplied. w rounds its product before the sum,
// as the full product does.
vec3 view_at(ivec2 q) {
    q = clamp(q, ivec2(0), screen_size() - 1);
    const vec2 ndc = ((vec2(q) + 0.5) * u.viewport.zw) * 2.0 - 1.0;
    precise const float w = u.inv_proj[2][3] * texelFetch(depth_target, q, 0).r + u.inv_proj[3][3];
    return vec3(u.inv_proj[0][0] * ndc.x, u.inv_proj[1][1] * ndc.y, u.inv_proj[3][2]) / w;
}

// The surface's horizontal and vertical steps at p, each taken toward the
// neighbour nearer in depth, so edges do not bend the normal. On the
// screen's border only the neighbour inside counts: the clamped one outside
// is the pixel itself, and a zero step would leave no normal.
vec3 surface_step(ivec2 p, vec3 P, ivec2 axis) {
    const vec3 ahead = view_at(p + axis);
    const vec3 behind = view_at(p - axis);
    const ivec2 last = screen_size() - 1;
    const bool ahead_inside = all(lessThanEqual(p + axis, last));
    const bool behind_inside = all(greaterThanEqual(p - axis, ivec2(0)));
    if (!behind_inside) return ahead - P;
    if (!ahead_inside) return P - behind;
    return abs(ahead.z - P.z) < abs(P.z - behind.z) ? ahead - P : P - behind;
}

void surface_steps(ivec2 p, vec3 P, out vec3 horizontal, out vec3 vertical) {
    horizontal = surface_step(p, P, ivec2(1, 0));
    vertical = surface_step(p, P, ivec2(0, 1));
}
