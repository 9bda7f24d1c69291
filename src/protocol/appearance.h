#pragma once
// How a character looks: 8 bytes, carried and stored in this order. Nothing
// validates them: every byte value is drawable.

#include <array>
#include <cstdint>

namespace ilvo {

struct Appearance {
    std::uint8_t model = 0;
    std::uint8_t skin = 0;
    std::array<std::uint8_t, 3> top{};     // upper garment, sRGB red, green, blue
    std::array<std::uint8_t, 3> bottom{};  // lower garment, sRGB red, green, blue

    bool operator==(const Appearance&) const = default;
};

}  // namespace ilvo
