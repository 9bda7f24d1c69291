#pragma once
// Sizes of a texture's mip chain: each level half the one before (integer
// division, never below 1), down to 1 x 1.

#include <algorithm>
#include <bit>
#include <cstdint>

namespace ilvo {

// floor(log2(max(width, height))) + 1; a 2048 x 1024 image has 12 levels.
constexpr std::uint32_t mip_level_count(std::uint32_t width, std::uint32_t height) {
    return static_cast<std::uint32_t>(std::bit_width(std::max({width, height, 1u})));
}

// One side of level `level` of a chain whose level 0 has side `size`.
constexpr std::uint32_t mip_side(std::uint32_t size, std::uint32_t level) { return std::max(size >> level, 1u); }

}  // namespace ilvo
