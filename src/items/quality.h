#pragma once
// How the rules turn their sums into a product's quality, and what a tool's
// quality adds to it.

#include <cstdint>

namespace ilvo {

// Rounded half away from zero and clamped to 1..100, the range the rules make.
std::uint8_t product_quality(float quality);

// A tenth of the tool's distance from quality 50: -5 to +5 for the rules' tools.
float tool_quality_bonus(std::uint8_t tool_quality);

}  // namespace ilvo
