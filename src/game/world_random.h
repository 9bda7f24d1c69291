#pragma once
// The one random state every world rule draws from: xorshift64 with shifts
// 13, 7 and 17. Plot choice and harvests advance the same state, so the order
// of draws across rules is part of the game.

#include <cstdint>

namespace ilvo {

// One step, stored back into `state`; the draw is the top 24 bits of the new
// state as a float in [0, 1).
float next_random(std::uint64_t& state);

// Eight bytes of the operating system's random source, little-endian, with
// the lowest bit set so that the state is never 0 (xorshift stays at 0).
std::uint64_t seed_world_random();

}  // namespace ilvo
