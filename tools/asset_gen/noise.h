#pragma once
// Seeded, periodic noise over the unit square. Every function repeats with
// period 1 in u and v, so a texture sampled at u, v in [0, 1) tiles without
// seams. The same seed always gives the same values.

#include <cstdint>

#include "asset_gen/vec.h"

namespace ilvo::assets {

std::uint32_t hash_u32(std::uint32_t value);
std::uint32_t hash_cell(int x, int y, std::uint32_t seed);
// Uniform in [0, 1) from a hash.
float hash_unit(std::uint32_t hash);

// Gradient noise with `cells` lattice cells across the unit square; about -1..1.
float gradient_noise(float u, float v, int cells, std::uint32_t seed);

// Sum of `octaves` gradient noises, each with twice the cells of the last and
// `gain` times its weight; normalised to about -1..1.
float fbm(float u, float v, int cells, int octaves, float gain, std::uint32_t seed);

// 1 - |noise| summed like fbm: sharp ridges, about 0..1.
float ridged(float u, float v, int cells, int octaves, std::uint32_t seed);

// (u, v) pushed about by smooth noise of `cells` cells, by up to about
// `amount`: bends straight features and cell edges. Still periodic.
Vec2 warped(float u, float v, float amount, int cells, int octaves, std::uint32_t seed);

// Nearest and second-nearest jittered feature points of a `cells` x `cells`
// grid, distances in cell units. `id` names the nearest point's cell.
struct CellSample {
    float f1 = 0.0f;
    float f2 = 0.0f;
    std::uint32_t id = 0;
    // Offset from the nearest feature point, in cell units.
    float dx = 0.0f;
    float dy = 0.0f;
};
CellSample cellular(float u, float v, int cells, std::uint32_t seed);

}  // namespace ilvo::assets
