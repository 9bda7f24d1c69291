#version 450
#extension GL_GOOGLE_include_directive : require
// The sky behind everything: the baked sky, a cloud layer, the sun's disc
// and glow, height fog, then exposure and tone mapping.
#include "frame_uniforms.glsl"
#include "sky_common.glsl"

layout(location = 0) out vec4 out_colour;

float hash(vec2 p) {
    vec3 h = fract(vec3(p.x, p.y, p.x) * 0.1031);
    h += dot(h, h.yzx + 33.33);
    return fract((h.x + h.y) * h.z);
}

float value_noise(vec2 p) {
    const vec2 i = floor(p);
    const vec2 f = fract(p);
    const vec2 s = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), s.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), s.x),
               s.y);
}

float fbm(vec2 p, int octaves) {
    float sum = 0.0;
    float amplitude = 0.5;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * value_noise(p);
        amplitude *= 0.5;
        p = vec2(0.8 * p.x - 0.6 * p.y, 0.6 * p.x + 0.8 * p.y) * 2.03;
    }
    return sum;
}

float cloud_density(vec2 p, int octaves) {
    const float coverage = u.shadow_sky.w;
    return smoothstep(1.0 - coverage, 1.32 - coverage, fbm(p, octaves) + 0.35 * (value_noise(p * 0.23 + 7.1) - 0.5));
}

void main() {
    const vec3 L = u.sun_dir.xyz;
    const vec2 ndc = gl_FragCoord.xy * u.viewport.zw * 2.0 - 1.0;
    const vec4 p = u.inv_view_proj * vec4(ndc, 0.5, 1.0);
    const vec3 dir = normalize(p.xyz / p.w - u.camera_pos.xyz);

    vec3 sky = textureLod(sky_texture, equirect(dir), 0.0).rgb;
    const float mu = dot(dir, L);
    const float cr = u.sun_disc.w;
    const float w = max(fwidth(mu), 0.000001);
    const float t = clamp(acos(clamp(mu, -1.0, 1.0)) / acos(cr), 0.0, 1.0);

    // A cloud layer 2000 m up, lit through its own thickness toward the sun.
    float opacity = 0.0;
    if (dir.y > 0.01) {
        const vec2 plane = (u.camera_pos.xz + dir.xz * (2000.0 / dir.y)) / 2600.0;
        const float density = cloud_density(plane, dir.y > 0.12 ? 6 : 4);
        if (density > 0.0) {
            const vec2 toward_sun = plane + normalize(u.sun_dir.xz + 0.0001) * 0.05;
            const float transmittance = exp(-2.2 * cloud_density(toward_sun, 4));
            const float phase = min(mix(0.0763944 / pow(1.04 + 0.4 * mu, 1.5), 0.0286479 / pow(1.64 - 1.6 * mu, 1.5), 0.6),
                                    1.2);
            const vec3 sun_part = u.sun_color.rgb * mix(0.25, 1.0, transmittance) *
                                  (0.12 + phase * (0.3 + 0.5 * (1.0 - smoothstep(0.2, 0.9, density)) * density));
            const vec3 c0 = u.sh_irradiance[0].rgb * 0.282095;
            const vec3 c1 = u.sh_irradiance[1].rgb * 0.488603;
            const vec3 c68 = u.sh_irradiance[6].rgb * 0.315392 + u.sh_irradiance[8].rgb * 0.546274;
            const vec3 e_up = c0 + c1 - c68;
            const vec3 e_down = c0 - c1 - c68;
            const vec3 sky_part =
                (max(vec3(0.0), e_up) * 1.1 + max(vec3(0.0), e_down) * 0.25) * mix(0.7, 1.0, transmittance);
            const vec3 cloud = mix(sun_part + sky_part, sky, 1.0 - exp(-(1.0 / 11.0) / dir.y));
            opacity = density * 0.92 * smoothstep(0.035, 0.2, dir.y);
            sky = mix(sky, cloud, opacity);
        }
    }

    const float clear = 1.0 - opacity;
    sky += u.sun_disc.rgb * (1.0 - 0.6 * (1.0 - sqrt(max(1.0 - t * t, 0.0)))) * smoothstep(cr - w, cr + w, mu) *
           smoothstep(-0.01, 0.02, dir.y) * clear * clear;
    const float toward = max(mu, 0.0);
    sky += u.sun_color.rgb * (pow(toward, 900.0) * 0.6 + pow(toward, 60.0) * 0.05) * mix(0.4, 1.0, clear) *
           smoothstep(-0.02, 0.05, dir.y);

    sky = apply_height_fog(sky, dir * 900.0);
    out_colour = vec4(finish_colour(sky), 1.0);
}
