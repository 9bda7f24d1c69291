// The per-draw push constants (128 bytes).
layout(push_constant, std430) uniform DrawConstants {
    mat4 model;
    vec4 base_color;
    vec4 pbr_factors;  // metallic, roughness, alpha cutoff, normal scale
    vec4 draw_params;  // alpha mode, ARM red is occlusion, tint-texture scale, joint base
    vec4 extra;        // specular strength, cascade index
} pc;
