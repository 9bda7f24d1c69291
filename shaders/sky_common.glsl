// Reading the baked sky, height fog and the final tone mapping, shared by
// the scene lighting and the sky. Needs frame_uniforms.glsl first.
layout(set = 0, binding = 3) uniform sampler2D sky_texture;

// The sky texture's coordinate of direction d (v = 0 at the zenith).
vec2 equirect(vec3 d) {
    return vec2(atan(d.z, d.x) / (2.0 * PI) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / PI);
}

float sky_levels() { return u.shadow_sky.z; }

// Fog along d, the offset from the camera to the shaded point.
vec3 apply_height_fog(vec3 colour, vec3 d) {
    const float dist = length(d);
    const vec3 dir = d / max(dist, 0.0001);
    const float k = u.fog.y;
    const float f = d.y * k;
    const float g = abs(f) > 0.001 ? (1.0 - exp(-f)) / f : 1.0 - 0.5 * f;
    const float amount = min(1.0 - exp(-u.fog.x * exp(-k * (u.camera_pos.y - u.fog.z)) * g * dist), u.fog.w);
    const vec3 fog_dir = normalize(vec3(dir.x, max(dir.y, 0.02), dir.z));
    const vec3 fog_colour = textureLod(sky_texture, equirect(fog_dir), 0.3 * (sky_levels() - 1.0)).rgb;
    return mix(colour, fog_colour, amount);
}

// AgX tone mapping to linear output.
vec3 agx(vec3 colour) {
    const mat3 inset = mat3(vec3(0.8424791, 0.0423282, 0.0423757), vec3(0.0784336, 0.8784686, 0.0784336),
                            vec3(0.0792237, 0.0791661, 0.8791430));
    const mat3 outset = mat3(vec3(1.1968790, -0.0528969, -0.0529716), vec3(-0.0980209, 1.1519032, -0.0980434),
                             vec3(-0.0990297, -0.0989612, 1.1510737));
    vec3 v = inset * max(colour, vec3(1e-10));
    v = (clamp(log2(v), -12.473931, 4.026069) + 12.473931) / 16.5;
    const vec3 v2 = v * v;
    const vec3 v4 = v2 * v2;
    v = 15.5 * v4 * v2 - 40.14 * v4 * v + 31.96 * v4 - 6.868 * v2 * v + 0.4298 * v2 + 0.1191 * v - 0.00232;
    const float l = dot(v, LUMA);
    v = l + (v - l) * 1.12;
    v = pow(max(v, vec3(0.0)), vec3(1.08));
    v = outset * v;
    return pow(max(v, vec3(0.0)), vec3(2.2));
}

// Exposure, tone mapping and a dither of half a step of 8-bit output, which
// the sRGB attachment then encodes.
vec3 finish_colour(vec3 colour) {
    const vec3 linear = agx(colour * u.sun_color.w);
    const float n = (fract(52.982918 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) - 0.5) / 255.0;
    return pow(max(pow(linear, vec3(1.0 / 2.2)) + n, vec3(0.0)), vec3(2.2));
}
