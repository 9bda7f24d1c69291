// The per-frame uniform block, set 0 binding 0 (std140, 864 bytes).
layout(set = 0, binding = 0, std140) uniform FrameUniforms {
    mat4 view;
    mat4 proj;
    mat4 view_proj;
    mat4 inv_view_proj;
    mat4 inv_proj;
    mat4 cascade_view_proj[4];
    vec4 camera_pos;
    vec4 sun_dir;
    vec4 sun_color;  // w: exposure
    vec4 sun_disc;   // w: cosine of the disc's angular radius
    vec4 fog;        // density, height falloff, base height, maximum opacity
    vec4 cascade_extents;
    vec4 shadow_sky;  // atlas texel, normal-offset scale, sky levels, cloud coverage
    vec4 viewport;    // width, height, 1 / width, 1 / height
    vec4 ao;          // radius, power, largest radius in pixels, debug view
    vec4 sh_irradiance[9];
} u;

const float PI = 3.14159265358979;
const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);
