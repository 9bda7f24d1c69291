#version 450
#extension GL_GOOGLE_include_directive : require
// The scene's lighting: metal-roughness materials under the sun with
// cascaded shadows, the sky's irradiance and reflections with ambient
// occlusion, height fog, then exposure and tone mapping.
#include "frame_uniforms.glsl"
#include "draw_constants.glsl"
#include "sky_common.glsl"

layout(set = 0, binding = 1) uniform sampler2DShadow shadow_atlas;
layout(set = 0, binding = 6) uniform sampler2D blurred_ao;
layout(set = 1, binding = 0) uniform sampler2D albedo_map;
layout(set = 1, binding = 1) uniform sampler2D normal_map;
layout(set = 1, binding = 2) uniform sampler2D arm_map;

layout(location = 0) in vec3 in_world;
layout(location = 1) in vec3 in_normal;
layout(location = 2) in vec2 in_uv;

layout(location = 0) out vec4 out_colour;

// Where cascade i looks the point up, pushed off the surface by about a
// texel: the atlas position and depth, and how near the cascade's border it
// is; false when the cascade does not cover it.
bool cascade_place(int i, vec3 world, vec3 ng, vec3 L, out vec3 place, out float edge) {
    const float texel = u.shadow_sky.x;
    const float offset = 4.0 * u.cascade_extents[i] * texel * u.shadow_sky.y * (1.0 - 0.6 * clamp(dot(ng, L), 0.0, 1.0));
    const vec4 q = u.cascade_view_proj[i] * vec4(world + ng * offset, 1.0);
    const vec2 uv = q.xy * 0.5 + 0.5;
    const float margin = 6.0 * texel;
    if (uv.x < margin || uv.y < margin || uv.x > 1.0 - margin || uv.y > 1.0 - margin || q.z > 1.0) return false;
    place = vec3((uv + vec2(float(i & 1), float(i >> 1))) * 0.5, q.z);
    edge = max(abs(uv.x - 0.5), abs(uv.y - 0.5)) * 2.0;
    return true;
}

// The 5 x 5 filtered comparison around a place in the atlas.
float filtered_light(vec3 place) {
    const float texel = u.shadow_sky.x;
    float sum = 0.0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            sum += texture(shadow_atlas, vec3(place.xy + vec2(dx, dy) * texel, place.z));
        }
    }
    return sum / 25.0;
}

// The first cascade that covers the point decides, fading into the next one
// near its border; beyond every cascade, and facing away, the point is lit.
// The lookups run in a loop of as many as the point needs, none, one or
// two: a loop, unlike a branch, is skipped on a CPU rasterizer when none of
// the fragments shaded together needs it.
float shadow_factor(vec3 world, vec3 ng, vec3 L, bool facing_sun) {
    int first = 4;
    vec3 here = vec3(0.0);
    float edge = 0.0;
    for (int i = 0; i < 4 && facing_sun; ++i) {
        if (cascade_place(i, world, ng, L, here, edge)) {
            first = i;
            break;
        }
    }
    if (first == 4) return 1.0;
    const float blend = smoothstep(0.8, 0.97, edge);
    vec3 there = vec3(0.0);
    float next_edge;
    const bool fades = blend > 0.0 && first < 3 && cascade_place(first + 1, world, ng, L, there, next_edge);
    float lit = 1.0;
    float next = 1.0;
    const int lookups = fades ? 2 : 1;
    for (int k = 0; k < lookups; ++k) {
        const float found = filtered_light(k == 0 ? here : there);
        if (k == 0) {
            lit = found;
        } else {
            next = found;
        }
    }
    if (blend <= 0.0) return lit;
    return mix(lit, next, blend);
}

vec3 sky_irradiance(vec3 n) {
    const float x = n.x;
    const float y = n.y;
    const float z = n.z;
    const vec3 e = u.sh_irradiance[0].rgb * 0.282095 + u.sh_irradiance[1].rgb * 0.488603 * y +
                   u.sh_irradiance[2].rgb * 0.488603 * z + u.sh_irradiance[3].rgb * 0.488603 * x +
                   u.sh_irradiance[4].rgb * 1.092548 * x * y + u.sh_irradiance[5].rgb * 1.092548 * y * z +
                   u.sh_irradiance[6].rgb * 0.315392 * (3.0 * z * z - 1.0) +
                   u.sh_irradiance[7].rgb * 1.092548 * x * z + u.sh_irradiance[8].rgb * 0.546274 * (x * x - y * y);
    return max(vec3(0.0), e);
}

// Occlusion of light that bounced between nearby surfaces of colour c.
vec3 multi_bounce(float x, vec3 c) {
    return max(vec3(x), ((x * (2.0404 * c - 0.3324) + (0.6417 - 4.7951 * c)) * x + (2.7552 * c + 0.6903)) * x);
}

void main() {
    const vec3 L = u.sun_dir.xyz;
    const int mode = int(round(pc.draw_params.x));

    // One lookup serves both ways: a CPU rasterizer runs both sides of a
    // branch.
    const bool tinted = pc.draw_params.z > 0.0;
    const vec4 t = texture(albedo_map, tinted ? in_uv * pc.draw_params.z : in_uv);
    vec3 base;
    float alpha;
    if (tinted) {
        base = pc.base_color.rgb * dot(t.rgb, LUMA);
        alpha = t.a * pc.base_color.a;
    } else {
        const vec4 b = t * pc.base_color;
        base = b.rgb;
        alpha = b.a;
    }

    // Masked edges become sharp coverage; the discard waits until every
    // derivative below has been taken.
    float out_alpha = alpha;
    if (mode == 1) out_alpha = (alpha - pc.pbr_factors.z) / max(fwidth(alpha), 0.0001) + 0.5;
    if (mode == 0) out_alpha = 1.0;

    const vec4 arm = texture(arm_map, in_uv);
    const float occlusion = pc.draw_params.y > 0.5 ? arm.r : 1.0;
    const float roughness = clamp(arm.g * pc.pbr_factors.y, 0.03, 1.0);
    const float metallic = clamp(arm.b * pc.pbr_factors.x, 0.0, 1.0);

    vec3 ng = normalize(in_normal);
    if (!gl_FrontFacing) ng = -ng;

    // Normal mapping with a tangent frame from the screen derivatives.
    vec3 mapped = texture(normal_map, in_uv).rgb * 2.0 - 1.0;
    mapped.xy *= pc.pbr_factors.w;
    const vec3 dp1 = dFdx(in_world);
    const vec3 dp2 = dFdy(in_world);
    const vec2 duv1 = dFdx(in_uv);
    const vec2 duv2 = dFdy(in_uv);
    const vec3 a = cross(dp2, ng);
    const vec3 b = cross(ng, dp1);
    const vec3 T = a * duv1.x + b * duv2.x;
    const vec3 B = a * duv1.y + b * duv2.y;
    const float m = max(dot(T, T), dot(B, B));
    vec3 N = ng;
    if (m >= 1e-20) {
        const float s = inversesqrt(m);
        N = normalize(mat3(T * s, -B * s, ng) * normalize(mapped));
    }

    const vec3 V = normalize(u.camera_pos.xyz - in_world);
    const vec3 H = normalize(V + L);
    const float NdotL = clamp(dot(N, L), 0.0, 1.0);
    const float NdotV = clamp(abs(dot(N, V)), 0.0001, 1.0);
    const float NdotH = clamp(dot(N, H), 0.0, 1.0);

    // Rough enough to hide the normal's own aliasing.
    const float ar = roughness * roughness;
    const vec3 dndx = dFdx(N);
    const vec3 dndy = dFdy(N);
    const float a2 = clamp(ar * ar + min((dot(dndx, dndx) + dot(dndy, dndy)) * 0.5, 0.2), 0.0001, 1.0);

    const vec3 F0 = mix(vec3(0.04), base, metallic);
    const vec3 F = F0 + (1.0 - F0) * pow(1.0 - clamp(dot(V, H), 0.0, 1.0), 5.0);
    const float S = mix(pc.extra.x, 1.0, metallic);

    const float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    const float D = a2 / (PI * d * d);
    const float Vis = 0.5 / max(NdotL * sqrt(NdotV * NdotV * (1.0 - a2) + a2) +
                                    NdotV * sqrt(NdotL * NdotL * (1.0 - a2) + a2),
                                0.00001);
    const float facing = NdotL * smoothstep(-0.05, 0.15, dot(ng, L));
    // Unlit faces need no shadow lookup: their direct light is zero either way.
    const float shadow = shadow_factor(in_world, ng, L, facing > 0.0);
    const vec3 direct = ((1.0 - F) * (1.0 - metallic) * base / PI + F * D * Vis * S) * u.sun_color.rgb * facing * shadow;

    const vec3 E = sky_irradiance(N);
    const float ssao = mode == 2 ? 1.0 : texelFetch(blurred_ao, ivec2(gl_FragCoord.xy), 0).r;
    const float specular_occlusion_in = occlusion * ssao;
    const vec3 diffuse_ambient = E * base * (1.0 - metallic) * multi_bounce(ssao, base) * occlusion;

    const vec3 R = reflect(-V, N);
    const float horizon = clamp(1.0 + 1.3 * dot(R, ng), 0.0, 1.0);
    const vec3 env = textureLod(sky_texture, equirect(R), roughness * (sky_levels() - 1.0)).rgb;
    const vec4 r = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
    const float k = min(r.x * r.x, exp2(-9.28 * NdotV)) * r.x + r.y;
    const vec2 AB = vec2(-1.04, 1.04) * k + r.zw;
    const float so = clamp(pow(NdotV + specular_occlusion_in, exp2(-16.0 * roughness - 1.0)) - 1.0 +
                               specular_occlusion_in,
                           0.0, 1.0);
    const vec3 specular_ambient = (F0 * AB.x + AB.y) * env * horizon * horizon * so * S;

    vec3 colour = direct + diffuse_ambient + specular_ambient;
    colour = apply_height_fog(colour, in_world - u.camera_pos.xyz);
    out_colour = vec4(finish_colour(colour), clamp(out_alpha, 0.0, 1.0));

    if (u.ao.w > 0.5) out_colour = vec4(vec3(pow(ssao, 2.2)), 1.0);
    if (mode == 1 && out_alpha <= 0.0) discard;
}
