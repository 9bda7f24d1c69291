// Surfaces underfoot: streets, slabs, debris, soil, mud and rock.

#include <algorithm>
#include <cmath>

#include "asset_gen/city_materials.h"
#include "asset_gen/noise.h"
#include "asset_gen/patterns.h"

namespace ilvo::assets {

// Every noise call has its own seed. This material uses 101 to 107 and each later material uses
// its own hundred, so no seed repeats in this file. grain reads the texel position x, y; every
// other layer reads u, v.
Surface asphalt(int size) {
    return paint(size, 5.0f, 0.006f, [](int x, int y, float u, float v) {
        const float large = fbm(u, v, 3, 4, 0.5f, 101);
        const float mid = fbm(u, v, 24, 3, 0.5f, 102);
        float tone = 0.0f;
        const float stone = stones(u, v, 150, 0.3f, 1.0f, 103, tone);
        const float speck = grain(x, y, 104);
        const float patch = smoothstep(0.2f, 0.23f, fbm(u, v, 2, 4, 0.5f, 105));
        const float crack_area = smoothstep(0.0f, 0.25f, fbm(u, v, 3, 3, 0.5f, 106));
        // Cracks appear only where crack_area rises, and the factor 1 - patch removes them inside
        // patches.
        const float crack = crack_lines(u, v, 6, 0.05f, 107) * crack_area * (1.0f - patch);

        const float binder = 0.25f + 0.05f * large + 0.02f * mid + 0.05f * speck;
        Rgb c = {binder, binder, binder * 1.03f};
        // Stones cover up to 75% of the colour on bare asphalt but only 25% inside a full patch,
        // because of 0.75 - 0.5 * patch.
        c = mix(c, grey(0.36f + 0.2f * tone) + Rgb{0.01f, 0.0f, -0.01f}, stone * (0.75f - 0.5f * patch));
        c = mix(c, grey(0.2f + 0.03f * speck + 0.02f * mid), patch * 0.5f);
        c = mix(c, grey(0.08f), crack * 0.8f);
        // A full crack lowers the height by 0.008, well below the small bumps from stones and
        // patches.
        const float h = 0.0015f * stone + 0.0008f * mid + 0.0015f * patch - 0.008f * crack;
        // With stone 1, mid 0 and crack 0 the last value is 0.9 - 0.12 = 0.78; the clamp keeps it
        // within 0 to 1.
        return Texel{c, h, std::clamp(0.9f - 0.12f * stone + 0.04f * mid + 0.05f * crack, 0.0f, 1.0f)};
    });
}

Surface concrete_floor_damaged(int size) {
    return paint(size, 3.0f, 0.008f, [](int x, int y, float u, float v) {
        const float stain = fbm(u, v, 3, 5, 0.55f, 201);
        const float blotch = fbm(u, v, 12, 3, 0.5f, 202);
        const float speck = grain(x, y, 203);
        const float pores = 1.0f - smoothstep(0.05f, 0.12f, cellular(u, v, 110, 204).f1);
        const float spall = smoothstep(0.24f, 0.3f, fbm(u, v, 4, 4, 0.5f, 205));
        float tone = 0.0f;
        const float aggregate = stones(u, v, 70, 0.32f, 1.0f, 206, tone);
        // Cracks are gated by a separate low-frequency layer, so they cluster in some regions and
        // not others.
        const float crack = crack_lines(u, v, 5, 0.04f, 207) * smoothstep(-0.1f, 0.2f, fbm(u, v, 2, 2, 0.5f, 208));

        const float base = 0.56f + 0.06f * stain + 0.03f * blotch + 0.04f * speck;
        Rgb c = {base, base * 0.985f, base * 0.96f};
        c = mix(c, Rgb{0.36f, 0.33f, 0.29f}, smoothstep(0.15f, 0.6f, stain) * 0.5f);
        c = mix(c, grey(base * 0.6f), pores * 0.6f);
        // The exposed aggregate blends two shades by aggregate, with tone (written by stones)
        // moving the lighter one. It is only seen where spall is high.
        const Rgb exposed = mix(Rgb{0.42f, 0.4f, 0.37f}, Rgb{0.58f, 0.52f, 0.44f} + (tone - 0.5f) * 0.2f, aggregate);
        c = mix(c, exposed + speck * 0.06f, spall);
        c = mix(c, grey(0.18f), crack * 0.85f);
        // Full spall sinks the surface by 0.008 where there is no aggregate and by 0.005 over
        // aggregate, so the stones stand proud inside the pits.
        const float h = 0.0006f * blotch - 0.0015f * pores - spall * (0.008f - 0.003f * aggregate) - 0.006f * crack;
        // Spalled areas raise the last value: spall 1 with blotch 0 gives 0.92.
        return Texel{c, h, std::clamp(0.82f + 0.06f * blotch + 0.1f * spall, 0.0f, 1.0f)};
    });
}

Surface concrete_debris(int size) {
    return paint(size, 1.5f, 0.02f, [](int x, int y, float u, float v) {
        const Vec2 w = warped(u, v, 0.04f, 6, 3, 301);
        const CellSample chunk = cellular(w.x, w.y, 7, 303);
        // edge is f2 - f1. The lump rises over 0 to 0.35 of it, and the dust mask below works over
        // 0 to 0.12 of it.
        const float edge = chunk.f2 - chunk.f1;
        const float lump = smoothstep(0.0f, 0.35f, edge);
        const float chunk_tone = hash_unit(chunk.id);
        float tone = 0.0f;
        const float aggregate = stones(u, v, 90, 0.3f, 1.0f, 304, tone);
        const float rough = fbm(u, v, 20, 4, 0.55f, 305);
        const float speck = grain(x, y, 306);

        const float base = 0.5f + 0.12f * chunk_tone + 0.04f * rough + 0.05f * speck;
        Rgb c = {base, base * 0.98f, base * 0.95f};
        c = mix(c, Rgb{0.5f, 0.45f, 0.38f} + (tone - 0.5f) * 0.15f, aggregate * 0.35f);
        const Rgb dust = Rgb{0.3f, 0.27f, 0.23f} + speck * 0.05f;
        // The arguments are reversed against the usual order, so a small edge gives dust colour
        // and a large edge gives the chunk colour.
        c = mix(dust, c, smoothstep(0.0f, 0.12f, edge));
        // The chunk lump, up to 0.025, dominates the height; rough and aggregate add only fine
        // detail.
        const float h = 0.025f * lump + 0.002f * rough + 0.001f * aggregate;
        return Texel{c, h, std::clamp(0.88f + 0.05f * rough, 0.0f, 1.0f)};
    });
}

Surface rubble(int size) {
    return paint(size, 3.0f, 0.03f, [](int x, int y, float u, float v) {
        const Vec2 w = warped(u, v, 0.02f, 8, 3, 401);
        const CellSample big = cellular(w.x, w.y, 12, 403);
        const CellSample small = cellular(w.x, w.y, 30, 404);
        const float speck = grain(x, y, 405);
        const float detail = fbm(u, v, 40, 3, 0.5f, 406);
        const float dust_level = 0.012f + 0.02f * fbm(u, v, 4, 4, 0.5f, 407);

        // A fragment: a lump rising from its cell's edge, brick, concrete or stone.
        auto fragment = [&](const CellSample& cell, float scale) {
            const float kind = hash_unit(cell.id);
            // Hashing the id again gives a second value per cell, independent of kind. Subtracting
            // 0.5 centres it, so the shade can move darker or lighter.
            const float tone = hash_unit(hash_u32(cell.id)) - 0.5f;
            Rgb c = kind < 0.35f   ? Rgb{0.5f, 0.31f, 0.25f} + tone * 0.12f
                    : kind < 0.85f ? grey(0.56f + tone * 0.14f) + Rgb{0.0f, -0.005f, -0.015f}
                                   : Rgb{0.42f, 0.38f, 0.33f} + tone * 0.1f;
            const float lump = smoothstep(0.0f, 0.35f, cell.f2 - cell.f1);
            // tilt leans each fragment along cell.dx. The hashed factor picks the direction and
            // strength per cell, and 0.5 is its value when dx is 0.
            const float tilt = 0.5f + 0.5f * (cell.dx * (hash_unit(cell.id ^ 0x9e37u) - 0.5f));
            // The big fragments scale by 0.06 and the small ones by 0.03, so for the same lump,
            // hash and tilt a big fragment stands twice as high.
            const float h = scale * lump * (0.5f + 0.5f * hash_unit(cell.id ^ 0x5bd1e995u)) * tilt;
            return std::pair{c * (0.85f + 0.15f * lump), h};
        };
        const auto [big_colour, big_height] = fragment(big, 0.06f);
        const auto [small_colour, small_height] = fragment(small, 0.03f);
        // Whichever fragment is higher gives both the colour and the height, so the small pieces
        // show only where they rise above the big ones.
        Rgb c = small_height > big_height ? small_colour : big_colour;
        float h = std::max(big_height, small_height) + 0.002f * detail;
        // Dust fills the low places and buries the smaller pieces.
        const float dust = smoothstep(dust_level + 0.004f, dust_level - 0.004f, h);
        c = mix(c + speck * 0.06f + detail * 0.04f, Rgb{0.55f, 0.51f, 0.45f} + speck * 0.05f + detail * 0.03f, dust);
        // The height never drops below the dust surface, about dust_level - 0.002, so the low
        // places read as filled.
        h = std::max(h, dust_level - 0.002f + 0.002f * detail);
        // Dust raises the last value from 0.86 to 0.94.
        return Texel{c, h, std::clamp(0.86f + 0.08f * dust, 0.0f, 1.0f)};
    });
}

// Seeds 501 to 505; stones also writes the pebble shade into tone.
Surface dry_ground(int size) {
    return paint(size, 4.0f, 0.006f, [](int x, int y, float u, float v) {
        const float large = fbm(u, v, 3, 5, 0.55f, 501);
        const float mid = fbm(u, v, 16, 4, 0.5f, 502);
        const float speck = grain(x, y, 503);
        const float crack = crack_lines(u, v, 14, 0.05f, 504) * smoothstep(-0.05f, 0.25f, large);
        float tone = 0.0f;
        const float pebble = stones(u, v, 80, 0.22f, 0.45f, 505, tone);

        Rgb c = Rgb{0.56f, 0.47f, 0.36f} + 0.06f * large + 0.03f * mid + 0.05f * speck;
        // Takes -large, so the darker soil appears where the large layer is negative.
        c = mix(c, Rgb{0.44f, 0.38f, 0.3f}, smoothstep(0.1f, 0.5f, -large) * 0.6f);
        c = mix(c, Rgb{0.5f, 0.48f, 0.44f} + (tone - 0.5f) * 0.25f, pebble);
        c = mix(c, Rgb{0.3f, 0.25f, 0.19f}, crack * 0.75f);
        const float h = 0.004f * large + 0.0015f * mid + 0.004f * pebble - 0.006f * crack;
        // A full pebble lowers the last value from 0.93 to 0.83.
        return Texel{c, h, std::clamp(0.93f - 0.1f * pebble, 0.0f, 1.0f)};
    });
}

// The rocks come from warped cells, so their outlines are not straight cell borders.
Surface dry_ground_rocks(int size) {
    return paint(size, 4.0f, 0.03f, [](int x, int y, float u, float v) {
        const float large = fbm(u, v, 3, 5, 0.55f, 601);
        const float mid = fbm(u, v, 16, 4, 0.5f, 602);
        const float speck = grain(x, y, 603);
        const Vec2 w = warped(u, v, 0.02f, 10, 2, 604);
        const CellSample rock = cellular(w.x, w.y, 10, 606);
        // The same hash sets the radius and decides below whether the rock exists. A rock that
        // exists has a hash above 0.2, so its radius is above 0.25 + 0.2 * 0.2 = 0.29.
        const float radius = 0.25f + 0.2f * hash_unit(rock.id);
        // inside is 1 at the cell point (f1 0) and 0 at f1 equal to the radius or beyond.
        const float inside = clamp01(1.0f - rock.f1 / radius);
        // sqrt rounds the profile: f1 = 0.75 * radius gives inside 0.25 and dome 0.5. Cells whose
        // hash is 0.2 or less get no rock.
        const float dome = std::sqrt(inside) * (hash_unit(rock.id) > 0.2f ? 1.0f : 0.0f);
        float tone = 0.0f;
        const float stone = stones(u, v, 36, 0.3f, 0.3f, 607, tone);
        const float rock_detail = ridged(u, v, 24, 3, 608);
        const float rock_tone = hash_unit(hash_u32(rock.id)) - 0.5f;

        Rgb c = Rgb{0.5f, 0.43f, 0.34f} + 0.05f * large + 0.03f * mid + 0.05f * speck;
        c = mix(c, Rgb{0.47f, 0.45f, 0.42f} + (tone - 0.5f) * 0.2f, stone * 0.9f);
        const Rgb rock_colour =
            Rgb{0.5f, 0.48f, 0.45f} + rock_tone * 0.18f + (rock_detail - 0.5f) * 0.12f + speck * 0.04f;
        const float on_rock = smoothstep(0.0f, 0.08f, dome);
        c = mix(c, rock_colour, on_rock);
        // A rock rises up to 0.06, far above the 0.006 from the small stones.
        const float h = 0.06f * dome + 0.004f * rock_detail * on_rock + 0.006f * stone + 0.003f * large;
        return Texel{c, h, std::clamp(0.92f - 0.14f * on_rock - 0.06f * stone, 0.0f, 1.0f)};
    });
}

// The height is built first because the wet mask depends on it.
Surface brown_mud(int size) {
    return paint(size, 3.0f, 0.01f, [](int x, int y, float u, float v) {
        const float large = fbm(u, v, 3, 5, 0.55f, 701);
        const float mid = fbm(u, v, 12, 4, 0.5f, 702);
        const float speck = grain(x, y, 703);
        const float ruts = fbm(u, v, 5, 2, 0.5f, 704);
        const float height = 0.012f * large + 0.004f * mid - 0.008f * smoothstep(0.2f, 0.5f, ruts);
        // The edges are given high then low: wetness starts as the height falls below -0.004 and
        // is full at -0.009.
        const float wet = smoothstep(-0.004f, -0.009f, height);

        Rgb c = Rgb{0.38f, 0.27f, 0.18f} + 0.05f * large + 0.025f * mid + 0.03f * speck;
        c = mix(c, Rgb{0.45f, 0.35f, 0.25f}, smoothstep(0.2f, 0.6f, large) * 0.5f);
        c = mix(c, Rgb{0.22f, 0.15f, 0.1f}, wet * 0.7f);
        // Clamping at -0.009, the depth where wetness is full, leaves the wet hollows flat like
        // standing water.
        const float flat = std::max(height, -0.009f);
        // Wet areas lower the last value by up to 0.45: with mid 0 and full wetness it is 0.62 -
        // 0.45 = 0.17.
        return Texel{c, flat, std::clamp(0.62f + 0.1f * mid - 0.45f * wet, 0.0f, 1.0f)};
    });
}

// The ridges, large shapes and facets read warped coordinates. The minerals' noise, the cracks and
// the lichen read plain u, v, so they do not follow the warp.
Surface rock_boulder_dry(int size) {
    return paint(size, 2.0f, 0.02f, [](int x, int y, float u, float v) {
        const Vec2 w = warped(u, v, 0.06f, 3, 3, 801);
        const float ridges = ridged(w.x, w.y, 3, 6, 803);
        const float large = fbm(w.x, w.y, 2, 5, 0.55f, 804);
        const float facets = cellular(w.x, w.y, 6, 805).f1;
        const float speck = grain(x, y, 806);
        // Adding a half-weight noise layer to the per-texel grain groups the mineral flecks into
        // patches instead of a uniform spray.
        const float minerals = smoothstep(0.35f, 0.5f, grain(x, y, 807) + 0.5f * fbm(u, v, 64, 1, 0.5f, 808));
        // The cracks are gated by a separate low-frequency layer, so only some regions crack.
        const float crack = crack_lines(u, v, 3, 0.025f, 809) * smoothstep(0.0f, 0.3f, fbm(u, v, 2, 2, 0.5f, 810));
        const float lichen = smoothstep(0.3f, 0.4f, fbm(u, v, 8, 5, 0.55f, 811)) * smoothstep(0.1f, 0.4f, large);

        Rgb c = Rgb{0.52f, 0.5f, 0.46f} + 0.12f * large + 0.08f * (ridges - 0.5f) + (-0.05f * facets) + 0.04f * speck;
        c = mix(c, Rgb{0.7f, 0.68f, 0.64f}, minerals * 0.25f);
        c = mix(c, Rgb{0.63f, 0.62f, 0.48f} + speck * 0.05f, lichen * 0.7f);
        c = mix(c, grey(0.18f), crack * 0.8f);
        // The ridges (0.035) and large shapes (0.02) carry the relief. Facets and cracks cut into
        // it, and lichen adds a thin 0.0008 layer.
        const float h = 0.035f * ridges + 0.02f * large - 0.012f * facets - 0.01f * crack + 0.0008f * lichen;
        return Texel{c, h, std::clamp(0.76f + 0.1f * (ridges - 0.5f) + 0.1f * lichen, 0.0f, 1.0f)};
    });
}

}  // namespace ilvo::assets
