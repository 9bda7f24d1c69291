/*
 * Procedural surface recipes for the prop materials. Most fill a Surface through paint with a
 * per-texel lambda that layers noise and patterns into colour, height, roughness and metalness;
 * striped_concrete instead repaints a finished cast_concrete surface. Each layer takes its own
 * offset of the seed so layers do not echo each other, and the lambdas capture by value.
 * rust_texel is shared by painted_metal, rusted_steel and the manhole cover. Noise inputs scaled
 * by whole numbers, such as u * 4, keep the period of 1, so the images still tile.
 */
#include "asset_gen/prop_surfaces.h"

#include <algorithm>
#include <cmath>

#include "asset_gen/noise.h"
#include "asset_gen/patterns.h"

namespace ilvo::assets {
namespace {

// Distance from the picture's centre, 1 at the middle of an edge.
float radius_of(float u, float v) {
    // The corners lie farther out, at about 1.414, so circles of radius 1 or less fit inside the
    // image.
    const float du = u - 0.5f;
    const float dv = v - 0.5f;
    return std::sqrt(du * du + dv * dv) * 2.0f;
}

// 1 within `half_width` of a line at `at`, softened over a texel or so.
float band(float value, float at, float half_width, float soft) {
    // Example: at 0.3, half width 0.012, soft 0.01 gives 1 while |value - 0.3| <= 0.012, easing to
    // 0 by 0.022.
    return 1.0f - smoothstep(half_width, half_width + soft, std::fabs(value - at));
}

// Rust: orange to dark brown, pitted, not metallic.
Texel rust_texel(int x, int y, float u, float v, std::uint32_t seed) {
    // Tone at 4 cells chooses between orange and dark brown; pits at 24 cells add fine colour,
    // height and roughness variation.
    const float tone = fbm(u, v, 4, 4, 0.5f, seed);
    const float pits = fbm(u, v, 24, 3, 0.5f, seed + 1u);
    const Rgb c = mix(Rgb{0.44f, 0.24f, 0.12f}, Rgb{0.24f, 0.14f, 0.09f}, smoothstep(-0.4f, 0.4f, tone)) +
                  grain(x, y, seed + 2u) * 0.06f + pits * 0.04f;
    return Texel{c, 0.0006f * pits, std::clamp(0.85f + 0.08f * pits, 0.0f, 1.0f), 0.0f};
}

}  // namespace

Surface painted_metal(int size, Rgb paint_colour, float wear, std::uint32_t seed) {
    return paint(size, 1.0f, 0.002f, [=](int x, int y, float u, float v) {
        const float chips = fbm(u, v, 6, 5, 0.55f, seed);
        const float dirt = fbm(u, v, 3, 4, 0.5f, seed + 10u);
        // Wear 0 puts the threshold at 0.55 and wear 1 at 0.05; since chips runs about -1..1, more
        // wear leaves more texels above it as bare rust.
        const float threshold = 0.55f - 0.5f * wear;
        const float bare = smoothstep(threshold, threshold + 0.02f, chips);
        // A band 0.04 wide just below the threshold, faded by (1 - bare) so it gives way to rust
        // inside the chip.
        const float edge = smoothstep(threshold - 0.04f, threshold, chips) * (1.0f - bare);
        const float orange_peel = fbm(u, v, 32, 2, 0.5f, seed + 11u);

        Rgb c = paint_colour + grain(x, y, seed + 12u) * 0.03f + orange_peel * 0.015f;
        // Dirt pulls the paint toward 60 per cent of itself plus a brown tint, by at most half.
        c = mix(c, c * 0.6f + Rgb{0.05f, 0.04f, 0.03f}, smoothstep(0.0f, 0.6f, dirt) * 0.5f);
        Texel t{c, 0.0003f + 0.00005f * orange_peel, 0.45f + 0.1f * dirt, 0.0f};
        if (edge > 0.0f) {
            // A rim of bare steel where the paint broke away.
            t.colour = mix(t.colour, grey(0.55f), edge);
            t.metalness = edge;
            t.roughness = lerp(t.roughness, 0.4f, edge);
        }
        // Rust replaces every channel in proportion, so the bare steel rim blends into it.
        if (bare > 0.0f) {
            const Texel r = rust_texel(x, y, u, v, seed + 20u);
            t.colour = mix(t.colour, r.colour, bare);
            t.height = lerp(t.height, r.height, bare);
            t.roughness = lerp(t.roughness, r.roughness, bare);
            t.metalness = lerp(t.metalness, r.metalness, bare);
        }
        return t;
    });
}

Surface galvanised_steel(int size, std::uint32_t seed) {
    return paint(size, 1.0f, 0.002f, [=](int x, int y, float u, float v) {
        // 24 cells of spangle crystals, each tinted by a value from its cell id.
        const CellSample spangle = cellular(u, v, 24, seed);
        const float dents = fbm(u, v, 3, 3, 0.5f, seed + 1u);
        const float dirt = smoothstep(0.0f, 0.5f, fbm(u, v, 4, 4, 0.5f, seed + 2u));
        const float tone = hash_unit(spangle.id) - 0.5f;
        Rgb c = grey(0.64f) + tone * 0.06f + grain(x, y, seed + 3u) * 0.02f;
        c = mix(c, Rgb{0.36f, 0.34f, 0.3f}, dirt * 0.6f);
        // Dirt raises roughness and lowers metalness from 1 down to 0.3 where it is full.
        return Texel{c, 0.003f * dents, std::clamp(0.42f + 0.1f * tone + 0.35f * dirt, 0.0f, 1.0f), 1.0f - 0.7f * dirt};
    });
}

Surface rusted_steel(int size, std::uint32_t seed) {
    return paint(size, 1.0f, 0.002f, [=](int x, int y, float u, float v) {
        Texel t = rust_texel(x, y, u, v, seed);
        // Negating the fbm puts steel where the noise is lowest, ramping in between -0.25 and
        // -0.3.
        const float steel = smoothstep(0.25f, 0.3f, -fbm(u, v, 5, 4, 0.5f, seed + 5u));
        t.colour = mix(t.colour, grey(0.3f) + grain(x, y, seed + 6u) * 0.04f, steel);
        t.roughness = lerp(t.roughness, 0.5f, steel);
        t.metalness = steel;
        // Bare steel stands 0.0008 above the rust around it.
        t.height += 0.0008f * steel;
        return t;
    });
}

Surface tyre_rubber(int size, std::uint32_t seed) {
    return paint(size, 0.5f, 0.004f, [=](int x, int y, float u, float v) {
        // Tread blocks: 16 across u, 4 across v, every other row shifted.
        const float bu = u * 16.0f + (static_cast<int>(std::floor(v * 4.0f)) % 2 == 1 ? 0.5f : 0.0f);
        const float bv = v * 4.0f;
        const float gu = bu - std::floor(bu);
        const float gv = bv - std::floor(bv);
        // Each direction adds bands at both ends of the block, near 0 and near 1; the max of the
        // two directions keeps crossings from doubling.
        const float groove = std::max(band(gu, 0.0f, 0.06f, 0.03f) + band(gu, 1.0f, 0.06f, 0.03f),
                                      band(gv, 0.0f, 0.05f, 0.03f) + band(gv, 1.0f, 0.05f, 0.03f));
        const float wear = fbm(u, v, 4, 3, 0.5f, seed);
        const Rgb c = grey(0.07f + 0.015f * wear) + grain(x, y, seed + 1u) * 0.015f;
        return Texel{mix(c, grey(0.04f), groove), -0.004f * groove, 0.82f + 0.06f * wear, 0.0f};
    });
}

Surface tarpaulin(int size, Rgb colour, std::uint32_t seed) {
    return paint(size, 1.0f, 0.004f, [=](int x, int y, float u, float v) {
        // 96 whole cycles per repeat, so the weave tiles.
        const float weave = std::sin(u * 2.0f * PI * 96.0f) * std::sin(v * 2.0f * PI * 96.0f);
        const float creases = ridged(u, v, 3, 4, seed);
        const float dirt = smoothstep(0.0f, 0.6f, fbm(u, v, 3, 5, 0.55f, seed + 1u));
        Rgb c = colour + 0.05f * (creases - 0.5f) + grain(x, y, seed + 2u) * 0.02f + weave * 0.015f;
        c = mix(c, Rgb{0.4f, 0.37f, 0.32f}, dirt * 0.45f);
        return Texel{c, 0.004f * creases + 0.0002f * weave, 0.86f - 0.05f * creases, 0.0f};
    });
}

Surface cast_concrete(int size, std::uint32_t seed) {
    return paint(size, 1.0f, 0.004f, [=](int x, int y, float u, float v) {
        const float mottle = fbm(u, v, 4, 5, 0.55f, seed);
        const float pores = 1.0f - smoothstep(0.05f, 0.12f, cellular(u, v, 60, seed + 1u).f1);
        const float chips = smoothstep(0.3f, 0.34f, fbm(u, v, 5, 4, 0.5f, seed + 2u));
        Rgb c = grey(0.66f) + 0.05f * mottle + grain(x, y, seed + 3u) * 0.05f;
        c = mix(c, c * 0.6f, pores * 0.5f);
        c = mix(c, Rgb{0.52f, 0.49f, 0.44f}, chips);
        return Texel{c, 0.0008f * mottle - 0.0008f * pores - 0.004f * chips, 0.86f + 0.05f * mottle, 0.0f};
    });
}

Surface striped_concrete(int size, std::uint32_t seed) {
    Surface s = cast_concrete(size, seed);
    for_each_texel(size, [&](int x, int y, float u, float v) {
        // Diagonal stripes from the fractional part of 2(u + v). Example: u + v = 0.3 gives 0.6,
        // white; 0.1 gives 0.2, red. The whole factor 2 keeps it tiling.
        const float stripe = (u + v) * 2.0f - std::floor((u + v) * 2.0f);
        const Rgb paint_colour = stripe < 0.5f ? Rgb{0.7f, 0.12f, 0.1f} : grey(0.88f);
        const float worn = smoothstep(0.25f, 0.35f, fbm(u, v, 8, 4, 0.5f, seed + 7u));
        const float painted = 1.0f - worn;
        // Even fully painted texels keep 8 per cent of the concrete colour.
        s.colour(x, y) = mix(s.colour(x, y), paint_colour + grain(x, y, seed + 8u) * 0.03f, painted * 0.92f);
        s.roughness.at(x, y) = lerp(s.roughness.at(x, y), 0.6f, painted);
        s.height.at(x, y) += 0.0004f * painted;
    });
    return s;
}

Surface cardboard(int size, std::uint32_t seed) {
    return paint(size, 0.5f, 0.002f, [=](int x, int y, float u, float v) {
        // 60 flutes per repeat, each running along u.
        const float flutes = std::sin(v * 2.0f * PI * 60.0f) * 0.5f + 0.5f;
        const float stain = smoothstep(0.15f, 0.5f, fbm(u, v, 3, 5, 0.55f, seed));
        const float fibres = fbm(u * 4.0f, v, 6, 3, 0.5f, seed + 1u);
        Rgb c = Rgb{0.63f, 0.48f, 0.31f} + 0.03f * fibres + grain(x, y, seed + 2u) * 0.03f + flutes * 0.01f;
        c = mix(c, Rgb{0.42f, 0.31f, 0.2f}, stain * 0.6f);
        return Texel{c, 0.0003f * flutes + 0.0002f * fibres, 0.9f, 0.0f};
    });
}

Surface black_plastic(int size, std::uint32_t seed) {
    return paint(size, 0.6f, 0.004f, [=](int x, int y, float u, float v) {
        const float wrinkles = ridged(u, v, 4, 4, seed);
        const float stretch = fbm(u, v, 3, 3, 0.5f, seed + 1u);
        const Rgb c = grey(0.035f + 0.02f * wrinkles) + grain(x, y, seed + 2u) * 0.01f;
        return Texel{c, 0.005f * wrinkles + 0.003f * stretch, std::clamp(0.28f + 0.2f * stretch, 0.0f, 1.0f), 0.0f};
    });
}

Surface bark(int size, std::uint32_t seed) {
    return paint(size, 1.0f, 0.012f, [=](int x, int y, float u, float v) {
        // Fissures run up the trunk: features squeezed around it.
        const float fissures = ridged(u * 6.0f, v, 3, 4, seed);
        const float plates = fbm(u * 3.0f, v, 4, 4, 0.5f, seed + 1u);
        const float lichen = smoothstep(0.35f, 0.45f, fbm(u, v, 6, 4, 0.5f, seed + 2u));
        Rgb c = Rgb{0.34f, 0.3f, 0.26f} + 0.1f * (fissures - 0.5f) + 0.04f * plates + grain(x, y, seed + 3u) * 0.04f;
        // The edges fall from 0.4 to 0.15, so the darkening is strongest where fissures, and with
        // it the height, is lowest.
        c = mix(c, grey(0.12f), smoothstep(0.4f, 0.15f, fissures) * 0.7f);
        c = mix(c, Rgb{0.55f, 0.56f, 0.45f}, lichen * 0.6f);
        return Texel{c, 0.015f * fissures + 0.003f * plates, 0.9f, 0.0f};
    });
}

Surface dead_wood(int size, std::uint32_t seed) {
    return paint(size, 0.5f, 0.004f, [=](int x, int y, float u, float v) {
        const float grain_lines = fbm(u * 8.0f, v, 4, 4, 0.5f, seed);
        const float cracks = crack_lines(u, v, 3, 0.03f, seed + 1u);
        Rgb c = Rgb{0.58f, 0.53f, 0.45f} + 0.08f * grain_lines + grain(x, y, seed + 2u) * 0.03f;
        c = mix(c, grey(0.15f), cracks * 0.8f);
        return Texel{c, 0.001f * grain_lines - 0.004f * cracks, 0.85f, 0.0f};
    });
}

Surface plain(int size, Rgb colour, float roughness, float metalness, std::uint32_t seed) {
    return paint(size, 0.5f, 0.002f, [=](int x, int y, float u, float v) {
        const float mottle = fbm(u, v, 4, 3, 0.5f, seed);
        // Only a faint mottle and grain over a flat colour; roughness and metalness pass through
        // unchanged.
        return Texel{colour + 0.02f * mottle + grain(x, y, seed + 1u) * 0.01f, 0.0002f * mottle, roughness, metalness};
    });
}

Surface cement_sack_print(int size, std::uint32_t seed) {
    return paint(size, 0.6f, 0.003f, [=](int x, int y, float u, float v) {
        const float fibres = fbm(u * 2.0f, v, 12, 3, 0.5f, seed);
        const float dust = smoothstep(0.1f, 0.5f, fbm(u, v, 3, 4, 0.5f, seed + 1u));
        Rgb c = Rgb{0.8f, 0.76f, 0.66f} + 0.03f * fibres + grain(x, y, seed + 2u) * 0.03f;
        // The printed face: a red band over lines of grey lettering.
        const bool in_label = u > 0.18f && u < 0.82f;
        if (in_label && v > 0.3f && v < 0.42f) c = Rgb{0.66f, 0.12f, 0.1f} + fibres * 0.03f;
        if (in_label && v > 0.48f && v < 0.72f) {
            // Six lines of 0.04 each from v 0.48 to 0.72. Each u cell of 1/40 gets a letter unless
            // its hash value is 0.25 or below, leaving spaces; only the first 60 per cent of each
            // line in v is inked, leaving gaps between lines.
            const float line = (v - 0.48f) / 0.04f;
            const float letter = hash_unit(hash_cell(static_cast<int>(u * 40.0f), static_cast<int>(line), seed + 3u));
            if (line - std::floor(line) < 0.6f && letter > 0.25f) c = grey(0.3f) + fibres * 0.03f;
        }
        c = mix(c, grey(0.72f), dust * 0.5f);
        return Texel{c, 0.0004f * fibres, 0.92f, 0.0f};
    });
}

Surface manhole_cover_pattern(int size, std::uint32_t seed) {
    return paint(size, 0.64f, 0.003f, [=](int x, int y, float u, float v) {
        const float r = radius_of(u, v);
        // Raised diamonds: a lattice turned by 45 degrees, 14 across.
        const float a = (u + v) * 14.0f;
        const float b = (u - v) * 14.0f;
        // Distance to the nearest diagonal grid line; diamond reaches 1 once it exceeds 0.18, so
        // the diamonds sit between sunken lines.
        const float lattice = std::min(std::fabs(a - std::round(a)), std::fabs(b - std::round(b)));
        const float diamond = smoothstep(0.12f, 0.18f, lattice);
        const float rim = smoothstep(0.9f, 0.91f, r);
        // Two circular grooves at r 0.87 and 0.3 cut the diamonds; the rim outside 0.9 and the
        // centre disc inside 0.3 are raised whole.
        const float groove = band(r, 0.87f, 0.012f, 0.01f) + band(r, 0.3f, 0.012f, 0.01f);
        const float centre = 1.0f - smoothstep(0.29f, 0.3f, r);
        // Two pick slots at u = 0.5 ± 0.33, about 0.04 wide and 0.09 tall, cut through everything
        // raised and sink 0.01.
        const float pick_dx = std::fabs(u - 0.5f) - 0.33f;
        const float pick = (1.0f - smoothstep(0.015f, 0.02f, std::fabs(pick_dx))) *
                           (1.0f - smoothstep(0.04f, 0.045f, std::fabs(v - 0.5f)));
        const float raised = std::max({rim, centre, diamond * (1.0f - groove)}) * (1.0f - pick);
        const Texel rust = rust_texel(x, y, u, v, seed);
        const Rgb iron = grey(0.3f) + grain(x, y, seed + 1u) * 0.04f;
        Texel t;
        // Recessed areas take rust darkened to 70 per cent, then taken halfway to grey 0.12;
        // raised areas show iron.
        t.colour = mix(mix(rust.colour * 0.7f, grey(0.12f), 0.5f), iron, raised);
        t.colour = mix(t.colour, grey(0.03f), pick);
        t.height = 0.004f * raised - 0.01f * pick;
        t.roughness = lerp(0.85f, 0.45f, raised);
        t.metalness = raised * 0.9f;
        return t;
    });
}

Surface fan_grille(int size, std::uint32_t seed) {
    return paint(size, 0.4f, 0.006f, [=](int x, int y, float u, float v) {
        const float r = radius_of(u, v);
        const float angle = std::atan2(v - 0.5f, u - 0.5f);
        // Wire rings every 0.07 of the radius and four spokes.
        const float ring = band(r * 14.0f - std::round(r * 14.0f), 0.0f, 0.1f, 0.08f);
        // spoke_phase is whole at 0, 90, 180 and -90 degrees. Dividing the half width by r keeps
        // each spoke about equally wide along its length; the floor of 0.05 stops the width
        // exploding at the centre.
        const float spoke_phase = angle * 2.0f / PI;
        const float spoke = band(spoke_phase - std::round(spoke_phase), 0.0f, 0.012f / std::max(r, 0.05f), 0.01f);
        const float wire = std::max(ring, spoke) * (r < 0.96f ? 1.0f : 0.0f);
        const float frame = smoothstep(0.95f, 0.97f, r);
        // Fan blades behind the wires.
        const float blade_phase = angle * 3.0f / (2.0f * PI) + r * 0.3f;
        const float blade = smoothstep(0.2f, 0.3f, blade_phase - std::floor(blade_phase)) *
                            (1.0f - smoothstep(0.7f, 0.8f, blade_phase - std::floor(blade_phase))) *
                            smoothstep(0.12f, 0.16f, r);
        Rgb c = mix(grey(0.03f), grey(0.16f), blade);
        c = mix(c, grey(0.45f) + grain(x, y, seed) * 0.03f, std::max(wire, frame));
        const float h = 0.006f * std::max(wire, frame) + 0.002f * blade;
        // Only the wires are metallic; the frame adds colour and height alone.
        return Texel{c, h, lerp(0.7f, 0.4f, wire), 0.8f * wire};
    });
}

}  // namespace ilvo::assets
