// Surfaces of walls and building pieces: plaster, brick, cast concrete, planks.

#include <algorithm>
#include <cmath>

#include "asset_gen/city_materials.h"
#include "asset_gen/noise.h"
#include "asset_gen/patterns.h"

namespace ilvo::assets {
namespace {

// Dirt that ran down the wall: thin vertical streaks, 0..1.
float rain_streaks(float u, float v, std::uint32_t seed) {
    // Scaling u by 10 but not v makes this noise change ten times faster across u than along v, so
    // its features stretch along v into streaks.
    const float streak = fbm(u * 10.0f, v, 2, 3, 0.45f, seed);
    // A low-frequency mask chooses which stretches of wall carry streaks; the product below is
    // nonzero only where both noises pass their lower thresholds.
    const float where = fbm(u, v, 3, 2, 0.5f, seed + 1u);
    return smoothstep(0.05f, 0.6f, streak) * smoothstep(-0.1f, 0.4f, where);
}

// Colour and height of one texel of brickwork, returned together so callers can blend both with
// another layer by the same factor.
struct BrickLook {
    Rgb colour;
    float height = 0.0f;
};

// A brick face or its joint: chipped edges, per-brick colour, recessed mortar.
BrickLook brick_look(const BrickSample& b, float chip, float u, float v, int x, int y, Rgb brick, Rgb mortar,
                     float joint_depth, std::uint32_t seed) {
    // Both tone and burnt come from hashes of the brick id, so every texel of one brick gets the
    // same values; burnt is set for bricks whose second hash exceeds 0.85.
    const float tone = hash_unit(b.id) - 0.5f;
    const float burnt = hash_unit(hash_u32(b.id)) > 0.85f ? 1.0f : 0.0f;
    const float face = fbm(u, v, 40, 3, 0.5f, seed);
    // Adding chip moves the brick outline in or out, roughening its edge; texels with edge plus
    // chip above 0.002 read as brick, below -0.001 as mortar.
    const float edge = b.edge + chip;
    const float on_brick = smoothstep(-0.001f, 0.002f, edge);
    Rgb c = brick + Rgb{tone * 0.16f, tone * 0.08f, tone * 0.05f} + face * 0.05f + grain(x, y, seed + 1u) * 0.05f;
    // For a burnt brick this works out to mix(c, 0.55c, 0.8) = 0.64c; other bricks are left
    // unchanged.
    c = mix(c, c * 0.55f, burnt * 0.8f);
    const Rgb m = mortar + grain(x, y, seed + 2u) * 0.08f + face * 0.03f;
    const float bevel = smoothstep(0.0f, 0.006f, edge);
    // Height is -joint_depth in the joint and rises to 0 as edge goes from 0 to 0.006, giving each
    // brick a bevelled lip, plus 0.6 mm of face noise; at edge 0.003 the smoothstep is 0.5, so the
    // height is half the joint depth.
    return {mix(m, c, on_brick), -joint_depth * (1.0f - bevel) + 0.0006f * face};
}

}  // namespace

Surface worn_plaster_wall(int size) {
    return paint(size, 3.0f, 0.01f, [](int x, int y, float u, float v) {
        const float mottle = fbm(u, v, 4, 5, 0.55f, 1101);
        const float trowel = fbm(u, v, 20, 3, 0.5f, 1102);
        const float streaks = rain_streaks(u, v, 1103);
        const float loss_noise = fbm(u, v, 3, 5, 0.5f, 1104);
        // lost switches from 0 to 1 over the narrow band 0.22 to 0.25 of loss_noise, so plaster
        // drops away in crisp-edged patches.
        const float lost = smoothstep(0.22f, 0.25f, loss_noise);
        // rim rises over 0.16 to 0.22 and is cancelled where lost, leaving a darkened band just
        // outside each patch; at loss_noise 0.19 it is 0.5.
        const float rim = smoothstep(0.16f, 0.22f, loss_noise) * (1.0f - lost);
        // The brick layer is sampled for every texel but shows only where lost is above zero.
        const BrickSample b = brick_at(u, v, 40, 12, 3.0f, 0.012f, 1105);
        const float chip = 0.004f * fbm(u, v, 30, 2, 0.5f, 1106);
        const BrickLook under = brick_look(b, chip, u, v, x, y, Rgb{0.5f, 0.27f, 0.2f}, grey(0.55f), 0.008f, 1107);

        Rgb c = Rgb{0.76f, 0.72f, 0.64f} + 0.05f * mottle + 0.02f * trowel + grain(x, y, 1108) * 0.03f;
        c = mix(c, Rgb{0.45f, 0.42f, 0.36f}, streaks * 0.45f);
        c = mix(c, c * 0.8f, rim * 0.5f);
        c = mix(c, under.colour, lost);
        // Intact plaster keeps sub-millimetre relief, while lost areas sit 12 mm lower plus the
        // brick's own height, so a bare patch reads as a recess.
        const float h = (1.0f - lost) * (0.0008f * trowel + 0.0005f * mottle) + lost * (-0.012f + under.height);
        // The third value rises with trowel noise and drops by 0.05 in bare patches, clamped to
        // 0..1.
        return Texel{c, h, std::clamp(0.88f + 0.05f * trowel - 0.05f * lost, 0.0f, 1.0f)};
    });
}

Surface red_brick_plaster_patch(int size) {
    return paint(size, 1.8f, 0.008f, [](int x, int y, float u, float v) {
        const BrickSample b = brick_at(u, v, 24, 8, 1.8f, 0.01f, 1201);
        const float chip = 0.003f * fbm(u, v, 24, 3, 0.5f, 1202);
        const BrickLook brick =
            brick_look(b, chip, u, v, x, y, Rgb{0.56f, 0.26f, 0.18f}, Rgb{0.62f, 0.6f, 0.55f}, 0.008f, 1203);
        const float patch_noise = fbm(u, v, 3, 5, 0.55f, 1204);
        // Plaster covers the bricks only where patch_noise is above roughly 0.2, fading in over
        // 0.18 to 0.22.
        const float plaster = smoothstep(0.18f, 0.22f, patch_noise);
        const float mottle = fbm(u, v, 10, 4, 0.5f, 1205);
        const float streaks = rain_streaks(u, v, 1206);

        Rgb c = mix(brick.colour, Rgb{0.74f, 0.71f, 0.66f} + 0.05f * mottle + grain(x, y, 1207) * 0.03f, plaster);
        c = mix(c, c * 0.7f, streaks * 0.4f);
        // The plaster layer sits 5 mm above the brick face, so patches stand proud of the wall.
        const float h = lerp(brick.height, 0.005f + 0.0008f * mottle, plaster);
        return Texel{c, h, std::clamp(0.84f + 0.06f * mottle, 0.0f, 1.0f)};
    });
}

Surface rough_plaster_broken(int size) {
    return paint(size, 2.5f, 0.012f, [](int x, int y, float u, float v) {
        const CellSample pebble = cellular(u, v, 150, 1301);
        // dash is 1 where f1 is 0 and falls linearly to 0 at f1 = 0.55; at f1 0.275 it is 0.5.
        const float dash = clamp01(1.0f - pebble.f1 / 0.55f);
        const float mottle = fbm(u, v, 5, 4, 0.5f, 1302);
        const float broken_noise = fbm(u, v, 3, 5, 0.55f, 1303);
        const float broken = smoothstep(0.2f, 0.23f, broken_noise);
        // Cracks are zeroed inside broken areas and fade in as broken_noise rises from 0 to 0.25,
        // so they gather around the breaks; at broken_noise 0.1 the fade factor is 0.352.
        const float crack = crack_lines(u, v, 4, 0.03f, 1304) * (1.0f - broken) * smoothstep(0.0f, 0.25f, broken_noise);
        const float streaks = rain_streaks(u, v, 1305);
        const float base_noise = fbm(u, v, 16, 3, 0.5f, 1306);

        // Each pebble gets a colour offset from the hash of its id, weighted by dash.
        Rgb c = grey(0.84f) + 0.04f * mottle + (hash_unit(pebble.id) - 0.5f) * 0.06f * dash + grain(x, y, 1307) * 0.03f;
        c = mix(c, Rgb{0.5f, 0.48f, 0.44f}, streaks * 0.4f);
        c = mix(c, Rgb{0.48f, 0.45f, 0.4f} + 0.05f * base_noise, broken);
        c = mix(c, grey(0.25f), crack * 0.8f);
        // Broken areas drop 15 mm, and a full-strength crack cuts another 5 mm.
        const float h = (1.0f - broken) * (0.002f * dash + 0.001f * mottle) + broken * (-0.015f + 0.002f * base_noise) -
                        0.005f * crack;
        return Texel{c, h, std::clamp(0.9f + 0.04f * mottle, 0.0f, 1.0f)};
    });
}

Surface concrete_wall(int size) {
    return paint(size, 4.0f, 0.012f, [](int x, int y, float u, float v) {
        // Formwork panels 2 m by 1 m with tie holes, two per panel; no joint
        // falls on the texture's edge.
        const float px = u * 2.0f + 0.5f;
        // With two panels across u and four along v, these offsets put vertical seams at u = 0.25
        // and 0.75 and horizontal ones at v = 0.1875, 0.4375, 0.6875 and 0.9375.
        const float py = v * 4.0f + 0.25f;
        const float cx = px - std::floor(px);
        const float cy = py - std::floor(py);
        // px runs 0.5 to 2.5 and py 0.25 to 4.25; the modulo maps the last partial column and row
        // back to index 0, so texels on both sides of the texture's edge share one panel and panel
        // stays in 0..7.
        const int panel = static_cast<int>(std::floor(px)) % 2 + 2 * (static_cast<int>(std::floor(py)) % 4);
        // cx and cy are fractions of a 2 m by 1 m panel, so scaling by 2 and 1 gives the distance
        // to the nearest panel edge in metres.
        const float to_seam = std::min({cx * 2.0f, (1.0f - cx) * 2.0f, cy * 1.0f, (1.0f - cy) * 1.0f});
        // seam is 1 within 3 mm of a panel edge and 0 beyond 8 mm.
        const float seam = 1.0f - smoothstep(0.003f, 0.008f, to_seam);
        // hole_dx is zero at cx = 0.25 and 0.75, where the two tie holes sit, and like hole_dy it
        // is in metres, so each hole is round with a 14 mm core fading out by 20 mm.
        const float hole_dx = (std::fabs(cx - 0.5f) - 0.25f) * 2.0f;
        const float hole_dy = (cy - 0.5f) * 1.0f;
        const float hole = 1.0f - smoothstep(0.014f, 0.02f, std::sqrt(hole_dx * hole_dx + hole_dy * hole_dy));
        const float tone = hash_unit(hash_cell(panel, 0, 1401)) - 0.5f;
        // Scaling v by 16 stretches this noise along u.
        const float boards = gradient_noise(u, v * 16.0f, 2, 1402);
        const float mottle = fbm(u, v, 6, 5, 0.55f, 1403);
        const float pores = 1.0f - smoothstep(0.04f, 0.1f, cellular(u, v, 160, 1404).f1);
        const float streaks = rain_streaks(u, v, 1405);

        Rgb c = grey(0.6f) + tone * 0.05f + 0.05f * mottle + 0.015f * boards + grain(x, y, 1406) * 0.04f;
        c = mix(c, Rgb{0.36f, 0.35f, 0.33f}, streaks * 0.5f);
        c = mix(c, c * 0.6f, pores * 0.5f);
        c = mix(c, c * 0.7f, seam * 0.6f);
        c = mix(c, grey(0.18f), hole);
        const float h = 0.0005f * boards + 0.0006f * mottle - 0.001f * pores - 0.003f * seam - 0.02f * hole;
        return Texel{c, h, std::clamp(0.84f + 0.05f * mottle, 0.0f, 1.0f)};
    });
}

Surface broken_brick_wall(int size) {
    return paint(size, 2.0f, 0.015f, [](int x, int y, float u, float v) {
        const BrickSample b = brick_at(u, v, 26, 9, 2.0f, 0.012f, 1501);
        // The -0.002 bias lowers edge plus chip on average, shrinking bricks and widening the
        // joints.
        const float chip = 0.008f * fbm(u, v, 20, 3, 0.5f, 1502) - 0.002f;
        const BrickLook brick =
            brick_look(b, chip, u, v, x, y, Rgb{0.5f, 0.25f, 0.18f}, Rgb{0.5f, 0.48f, 0.44f}, 0.012f, 1503);
        // XOR with a constant before hashing gives a different hash from the ones brick_look takes
        // from the same id; bricks whose result is below 0.07 are missing.
        const bool missing = hash_unit(hash_u32(b.id ^ 0x2545f491u)) < 0.07f;
        const float soot = smoothstep(0.0f, 0.5f, fbm(u, v, 3, 4, 0.5f, 1504));
        const float streaks = rain_streaks(u, v, 1505);

        Rgb c = brick.colour;
        float h = brick.height;
        if (missing) {
            const float inside = smoothstep(0.0f, 0.01f, b.edge + chip);
            c = mix(c, Rgb{0.16f, 0.13f, 0.11f} + grain(x, y, 1506) * 0.05f, inside);
            // Height is reduced rather than replaced, so the joint bevel from brick_look stays
            // around the hole and its interior sits 50 mm lower.
            h -= 0.05f * inside;
        }
        c = mix(c, c * 0.5f, soot * 0.6f);
        c = mix(c, c * 0.75f, streaks * 0.4f);
        return Texel{c, h, std::clamp(0.86f + 0.05f * soot, 0.0f, 1.0f)};
    });
}

Surface weathered_planks(int size) {
    return paint(size, 1.6f, 0.006f, [](int x, int y, float u, float v) {
        // Ten boards across v, grain along u, one butt joint per board; the
        // texture's edge runs along the middle of a board.
        constexpr int BOARDS = 10;
        // Board edges fall at v = 0.05, 0.15 and so on, so v = 0 lands at across 0.5, mid-board;
        // floor(by) reaches 10 above v 0.95 and the modulo wraps that to board 0, matching v = 0.
        const float by = v * static_cast<float>(BOARDS) + 0.5f;
        const int board = static_cast<int>(std::floor(by)) % BOARDS;
        const float across = by - std::floor(by);
        const float joint = hash_unit(hash_cell(board, 0, 1601));
        // along is the fractional part of u minus a per-board offset, so each board's butt joint
        // lands at a different u.
        const float along = u - joint - std::floor(u - joint);  // 0 at the joint
        // The two halves of a board's length, split at along 0.5, get separate hashes, so tone and
        // grain seed differ between them.
        const std::uint32_t piece = hash_cell(board, along < 0.5f ? 0 : 1, 1602);
        const float tone = hash_unit(piece) - 0.5f;
        const float board_width = 1.6f / static_cast<float>(BOARDS);
        // board_width is 0.16 m, so to_side and to_end are in metres: gap covers the nearest 1.5
        // to 3 mm of a side or joint, and round_off lowers and darkens an 8 mm rim.
        const float to_side = std::min(across, 1.0f - across) * board_width;
        const float to_end = std::min(along, 1.0f - along) * 1.6f;
        const float gap = 1.0f - smoothstep(0.0015f, 0.003f, std::min(to_side, to_end));
        const float round_off = smoothstep(0.0f, 0.008f, std::min(to_side, to_end));
        // Grain: long streaks along the board, squeezed across it.
        const float streaks = fbm(u, v * 16.0f, 2, 5, 0.6f, 1603 + piece % 7u);
        // Three ring bands across each board, warped by the streak noise and shifted per piece by
        // tone.
        const float rings = std::sin((across * 3.0f + 2.0f * streaks + tone * 5.0f) * 2.0f * PI) * 0.5f + 0.5f;
        const float silver = smoothstep(-0.3f, 0.5f, fbm(u, v * 8.0f, 2, 4, 0.5f, 1604));
        // nail_du is zero 25 mm from the joint on each side and nail_dv zero at across 0.25 and
        // 0.75, giving four nail heads per joint, 3 mm in radius and fading out by 5 mm.
        const float nail_du = std::min(along, 1.0f - along) * 1.6f - 0.025f;
        const float nail_dv = (std::fabs(across - 0.5f) - 0.25f) * board_width;
        const float nail = 1.0f - smoothstep(0.003f, 0.005f, std::sqrt(nail_du * nail_du + nail_dv * nail_dv));

        Rgb c = Rgb{0.47f, 0.39f, 0.3f} + Rgb{tone * 0.16f, tone * 0.13f, tone * 0.1f} + 0.1f * streaks +
                0.05f * (rings - 0.5f) + grain(x, y, 1605) * 0.04f;
        c = mix(c, grey(0.5f + 0.08f * streaks), silver * 0.5f);
        c = mix(c, c * 0.7f, (1.0f - round_off) * 0.6f);
        c = mix(c, Rgb{0.22f, 0.14f, 0.1f}, nail * 0.9f);
        c = mix(c, grey(0.07f), gap);
        const float h = 0.004f * round_off + 0.001f * streaks + 0.0004f * rings - 0.006f * gap - 0.0005f * nail;
        return Texel{c, h, std::clamp(0.78f + 0.06f * silver - 0.1f * nail, 0.0f, 1.0f)};
    });
}

}  // namespace ilvo::assets
