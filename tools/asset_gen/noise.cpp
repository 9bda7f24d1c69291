/*
 * Hashes integer lattice cells into repeatable values and builds the noise functions on them:
 * gradient_noise blends per-corner gradients, fbm, ridged and warped layer or displace it, and
 * cellular finds nearby jittered feature points. Every lattice coordinate is wrapped by the cell
 * count before hashing, which makes each function repeat over the unit square.
 */
#include "asset_gen/noise.h"

#include <cmath>

namespace ilvo::assets {
namespace {

// Modulo that never goes negative: with period 4, -1 gives 3 and 4 gives 0, so cells past one edge
// reuse the hashes of the opposite edge.
int wrap(int value, int period) {
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// Quintic 6t^5 - 15t^4 + 10t^3, with zero slope and curvature at 0 and 1, so neighbouring cells
// blend without creases.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Sixteen evenly spread unit gradients.
constexpr float GRADIENTS[16][2] = {
    {1.0f, 0.0f},  {0.92387953f, 0.38268343f},   {0.70710678f, 0.70710678f},   {0.38268343f, 0.92387953f},
    {0.0f, 1.0f},  {-0.38268343f, 0.92387953f},  {-0.70710678f, 0.70710678f},  {-0.92387953f, 0.38268343f},
    {-1.0f, 0.0f}, {-0.92387953f, -0.38268343f}, {-0.70710678f, -0.70710678f}, {-0.38268343f, -0.92387953f},
    {0.0f, -1.0f}, {0.38268343f, -0.92387953f},  {0.70710678f, -0.70710678f},  {0.92387953f, -0.38268343f},
};

// The low four bits of the wrapped corner's hash pick the gradient, which is then dotted with the
// offset from that corner.
float corner(int cx, int cy, int cells, std::uint32_t seed, float dx, float dy) {
    const auto& g = GRADIENTS[hash_cell(wrap(cx, cells), wrap(cy, cells), seed) & 15u];
    return g[0] * dx + g[1] * dy;
}

}  // namespace

std::uint32_t hash_u32(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352du;
    value ^= value >> 15;
    value *= 0x846ca68bu;
    value ^= value >> 16;
    return value;
}

std::uint32_t hash_cell(int x, int y, std::uint32_t seed) {
    const std::uint32_t hy = hash_u32(static_cast<std::uint32_t>(y) + seed * 0x9e3779b9u);
    return hash_u32(static_cast<std::uint32_t>(x) ^ hy);
}

// Keeps the top 24 bits, which a float holds exactly, so the largest result is 1 - 2^-24, never 1.
float hash_unit(std::uint32_t hash) { return static_cast<float>(hash >> 8) * (1.0f / 16777216.0f); }

float gradient_noise(float u, float v, int cells, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    const float n00 = corner(ix, iy, cells, seed, tx, ty);
    const float n10 = corner(ix + 1, iy, cells, seed, tx - 1.0f, ty);
    const float n01 = corner(ix, iy + 1, cells, seed, tx, ty - 1.0f);
    const float n11 = corner(ix + 1, iy + 1, cells, seed, tx - 1.0f, ty - 1.0f);
    const float sx = fade(tx);
    const float sy = fade(ty);
    const float a = n00 + (n10 - n00) * sx;
    const float b = n01 + (n11 - n01) * sx;
    // Bilinear blend of the four corner values by the faded fractions, scaled by 1.4142135 toward
    // the -1..1 range.
    return (a + (b - a) * sy) * 1.4142135f;
}

float fbm(float u, float v, int cells, int octaves, float gain, std::uint32_t seed) {
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    // With cells 4, three octaves and gain 0.5 this sums lattices of 4, 8 and 16 cells weighted 1,
    // 0.5 and 0.25, each with its own seed, and divides by 1.75; octaves must be at least 1.
    for (int octave = 0; octave < octaves; ++octave) {
        sum += weight * gradient_noise(u, v, cells << octave, seed + static_cast<std::uint32_t>(octave) * 1013u);
        total += weight;
        weight *= gain;
    }
    return sum / total;
}

float ridged(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0.0f;
    float weight = 1.0f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        const float n = gradient_noise(u, v, cells << octave, seed + static_cast<std::uint32_t>(octave) * 7919u);
        // Folding |n| puts the peaks where the noise crosses zero; squaring narrows them.
        const float r = 1.0f - std::fabs(n);
        sum += weight * r * r;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

Vec2 warped(float u, float v, float amount, int cells, int octaves, std::uint32_t seed) {
    return {u + amount * fbm(u, v, cells, octaves, 0.5f, seed),
            v + amount * fbm(u, v, cells, octaves, 0.5f, seed + 1u)};
}

CellSample cellular(float u, float v, int cells, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    CellSample best{1e9f, 1e9f, 0, 0.0f, 0.0f};
    // Searches the cell and its eight neighbours. Point positions use the unwrapped cx, cy while
    // the hashes use wrapped ones, so the points repeat with period 1 and distances stay
    // continuous across the edge.
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const int cx = ix + ox;
            const int cy = iy + oy;
            const std::uint32_t h = hash_cell(wrap(cx, cells), wrap(cy, cells), seed);
            const float px = static_cast<float>(cx) + 0.1f + 0.8f * hash_unit(h);
            const float py = static_cast<float>(cy) + 0.1f + 0.8f * hash_unit(hash_u32(h));
            const float dx = x - px;
            const float dy = y - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best.f1) {
                best.f2 = best.f1;
                best.f1 = d;
                best.id = h;
                best.dx = dx;
                best.dy = dy;
            } else if (d < best.f2) {
                best.f2 = d;
            }
        }
    }
    return best;
}

}  // namespace ilvo::assets
