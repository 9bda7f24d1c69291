/*
 * Pattern helpers built on the noise hashes: brick_at lays a running bond, crack_lines and stones
 * read cellular samples, and grain hashes single texels.
 */
#include "asset_gen/patterns.h"

#include <algorithm>
#include <cmath>

namespace ilvo::assets {

BrickSample brick_at(float u, float v, int rows, int per_row, float metres, float joint, std::uint32_t seed) {
    const float y = v * static_cast<float>(rows);
    const float row_f = std::floor(y);
    const int row = static_cast<int>(row_f) % rows;
    const float shift = (row % 2 == 1) ? 0.5f : 0.0f;
    const float x = u * static_cast<float>(per_row) + shift;
    const float col_f = std::floor(x);
    // A shifted row reaches x = per_row + 0.5; the modulo gives that half brick the id of column
    // 0, so it matches across the seam.
    const int col = static_cast<int>(col_f) % per_row;
    BrickSample b;
    b.s = x - col_f;
    b.t = y - row_f;
    const float width = metres / static_cast<float>(per_row);
    const float height = metres / static_cast<float>(rows);
    const float to_side = std::min(b.s, 1.0f - b.s) * width;
    const float to_bed = std::min(b.t, 1.0f - b.t) * height;
    // Example: rows 8, per_row 4, metres 1 give bricks 0.25 x 0.125 m; at s = 0.1, t = 0.5 the
    // side is 0.025 m away and the bed 0.0625 m, so a 0.01 m joint leaves edge = 0.02.
    b.edge = std::min(to_side, to_bed) - joint * 0.5f;
    b.id = hash_cell(col, row, seed);
    return b;
}

float crack_lines(float u, float v, int cells, float width, std::uint32_t seed) {
    const Vec2 w = warped(u, v, 0.45f / static_cast<float>(cells), cells, 3, seed + 1u);
    const CellSample c = cellular(w.x, w.y, cells, seed);
    return 1.0f - smoothstep(0.0f, width, c.f2 - c.f1);
}

float stones(float u, float v, int cells, float radius, float presence, std::uint32_t seed, float& tone) {
    const CellSample c = cellular(u, v, cells, seed);
    const float r = radius * (0.6f + 0.8f * hash_unit(c.id));
    tone = hash_unit(hash_u32(c.id));
    if (hash_unit(hash_u32(c.id ^ 0x68e31da4u)) >= presence) return 0.0f;
    return 1.0f - smoothstep(r - 0.1f, r, c.f1);
}

float grain(int x, int y, std::uint32_t seed) { return hash_unit(hash_cell(x, y, seed)) - 0.5f; }

}  // namespace ilvo::assets
