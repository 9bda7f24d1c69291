#pragma once
// The generator's randomness: seeded streams (Lcg) drawn in a fixed order,
// and position-keyed hashes and value noise that need no stream. Widths and
// order matter: the client and the server generate the same city only when
// every draw and every hash gives the same bits.

#include <cstdint>

namespace ilvo {

constexpr std::uint64_t LCG_MULTIPLIER = 6364136223846793005ull;
constexpr std::uint64_t LCG_INCREMENT = 1442695040888963407ull;

// A 64-bit linear congruential stream; each draw is the top 24 bits of the state.
struct Lcg {
    std::uint64_t state = 0;

    // The new stream has one step applied to the seed.
    static Lcg from_seed(std::uint64_t seed) { return Lcg{seed * LCG_MULTIPLIER + LCG_INCREMENT}; }

    // One draw in [0, 1), a multiple of 2^-24.
    float next_f32() {
        state = state * LCG_MULTIPLIER + LCG_INCREMENT;
        return static_cast<float>(state >> 40) * (1.0f / 16777216.0f);
    }
};

// Integer hashes of a lattice point, as floats in [0, 1].
float hash_1d(std::int32_t i, std::uint32_t seed);
float hash_2d(std::int32_t ix, std::int32_t iz, std::uint32_t seed);

// (3 - 2t) t t, computed as (3 - (t + t)) * (t * t).
float smoothstep(float t);

// Smoothed bilinear value noise on the unit lattice, in [0, 1].
float value_noise(float x, float z, std::uint32_t seed);
float value_noise_1d(float x, std::uint32_t seed);

}  // namespace ilvo
