#pragma once
// The operating system's random source, for what must not be guessed or
// repeated: appearances of new slots, login challenges.

#include <cstdint>
#include <span>

namespace ilvo {

void system_random_bytes(std::span<std::uint8_t> bytes);

}  // namespace ilvo
