#pragma once
// Building blocks shared by the procedural surfaces: bricks, cracks, stones.
// Like the noise below them they repeat over the unit square.

#include <cstdint>

#include "asset_gen/noise.h"
#include "asset_gen/surface.h"

namespace ilvo::assets {

struct BrickSample {
    std::uint32_t id = 0;  // the same for every texel of one brick
    float edge = 0.0f;     // metres from the brick's nearest edge; negative in the mortar joint
    float s = 0.0f;        // position across the brick, 0..1
    float t = 0.0f;        // position up the brick, 0..1
};

// Running bond: `rows` courses (even, so the half-brick shift repeats) of
// `per_row` bricks over a repeat `metres` wide, joints `joint` metres wide.
BrickSample brick_at(float u, float v, int rows, int per_row, float metres, float joint, std::uint32_t seed);

// 1 on wandering crack lines between `cells` x `cells` irregular pieces,
// fading to 0 at `width` cell units from a line.
float crack_lines(float u, float v, int cells, float width, std::uint32_t seed);

// Per-texel white noise in -0.5..0.5: grain finer than any lattice.
float grain(int x, int y, std::uint32_t seed);

// Small stones set in a binder, one in the given fraction of the cells: 1
// inside a stone, its tone (0..1) in `tone`.
float stones(float u, float v, int cells, float radius, float presence, std::uint32_t seed, float& tone);

// What a surface recipe decides for one texel.
struct Texel {
    Rgb colour;
    float height = 0.0f;
    float roughness = 0.9f;
    float metalness = 0.0f;
};

// A surface filled from a per-texel function texel(x, y, u, v).
template <class F>
Surface paint(int size, float metres, float cavity_depth, F&& texel) {
    Surface s(size, metres);
    s.cavity_depth = cavity_depth;
    for_each_texel(size, [&](int x, int y, float u, float v) {
        const Texel t = texel(x, y, u, v);
        s.colour(x, y) = t.colour;
        s.height.at(x, y) = t.height;
        s.roughness.at(x, y) = t.roughness;
        s.metalness.at(x, y) = t.metalness;
    });
    return s;
}

}  // namespace ilvo::assets
