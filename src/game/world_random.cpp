/*
 * Holds the world's xorshift64 step and its seed, taken from libsodium's randombytes_buf.
 */
#include "game/world_random.h"

#include <sodium.h>

#include <array>

namespace ilvo {

float next_random(std::uint64_t& state) {
    std::uint64_t s = state;
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    state = s;
    // s >> 40 keeps 24 bits, which is below 16777216, so the draw stays under 1.0.
    return static_cast<float>(s >> 40) * (1.0f / 16777216.0f);
}

std::uint64_t seed_world_random() {
    std::array<unsigned char, 8> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::uint64_t seed = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) seed |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return seed | 1u;
}

}  // namespace ilvo
