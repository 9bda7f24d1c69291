/*
 * Implements the position-keyed hashes and value noise declared beside Lcg. Lattice coordinates
 * and the seed are mixed with wrapping unsigned 32-bit multiplies, whose overflow is defined.
 * hash_finish then folds the bits and keeps the low 24 as a float in [0, 1]. value_noise blends
 * the hashes of a cell's four corners with smoothstep weights, and value_noise_1d does the same
 * with two points on a line.
 */
#include "scene/random.h"

#include "common/numeric.h"

#include <cmath>

namespace ilvo {
namespace {

constexpr std::uint32_t PRIME_X = 73856093u;
constexpr std::uint32_t PRIME_Z = 19349663u;
constexpr std::uint32_t MIX = 374761393u;
constexpr std::uint32_t SEED_MULTIPLIER = 668265263u;
constexpr std::uint32_t FINISH_MULTIPLIER = 1274126177u;

float hash_finish(std::uint32_t h) {
    h ^= h >> 13;
    h *= FINISH_MULTIPLIER;
    // The low 24 bits are divided by 2^24 - 1, so both 0 and 1 can be reached, and every value
    // fits a float's significand exactly.
    const std::uint32_t v = (h ^ (h >> 16)) & 0xFFFFFFu;
    return static_cast<float>(v) / 16777215.0f;
}

// Lattice neighbours wrap like the hashes do, instead of overflowing.
std::int32_t wrapping_next(std::int32_t i) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + 1u); }

// The lattice cell index of x, taken through saturating_cast.
std::int32_t lattice_floor(float x) { return saturating_cast<std::int32_t>(std::floor(x)); }

}  // namespace

float hash_1d(std::int32_t i, std::uint32_t seed) {
    return hash_finish(static_cast<std::uint32_t>(i) * MIX + seed * SEED_MULTIPLIER);
}

float hash_2d(std::int32_t ix, std::int32_t iz, std::uint32_t seed) {
    const std::uint32_t mixed = (static_cast<std::uint32_t>(iz) * PRIME_Z) ^ (static_cast<std::uint32_t>(ix) * PRIME_X);
    return hash_finish(seed * SEED_MULTIPLIER + mixed * MIX);
}

// Weight 0 at t = 0, 1 at t = 1, and 0.5 at t = 0.5, since (3 - 1) * 0.25 = 0.5.
float smoothstep(float t) { return (3.0f - (t + t)) * (t * t); }

float value_noise(float x, float z, std::uint32_t seed) {
    const std::int32_t ix = lattice_floor(x);
    const std::int32_t iz = lattice_floor(z);
    // The position within the cell, measured from the lower corner.
    const float fx = x - static_cast<float>(ix);
    const float fz = z - static_cast<float>(iz);
    const float wx = smoothstep(fx);
    const float wz = smoothstep(fz);
    const std::int32_t ix1 = wrapping_next(ix);
    const std::int32_t iz1 = wrapping_next(iz);
    const float c00 = hash_2d(ix, iz, seed);
    const float c10 = hash_2d(ix1, iz, seed);
    const float c01 = hash_2d(ix, iz1, seed);
    const float c11 = hash_2d(ix1, iz1, seed);
    // Interpolates along x on both rows, then along z. For example, fx = 0.5 gives wx = 0.5, the
    // mean of the two corners.
    const float row0 = c10 * wx + c00 * (1.0f - wx);
    const float row1 = c11 * wx + c01 * (1.0f - wx);
    return row1 * wz + (1.0f - wz) * row0;
}

float value_noise_1d(float x, std::uint32_t seed) {
    const std::int32_t i = lattice_floor(x);
    const float f = x - static_cast<float>(i);
    const float w = smoothstep(f);
    // The same blend on a line: f = 0 gives the hash at i, and f near 1 approaches the hash at i +
    // 1.
    return hash_1d(wrapping_next(i), seed) * w + (1.0f - w) * hash_1d(i, seed);
}

}  // namespace ilvo
