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

// The garment colours a drawn look starts from, before its brightness offset.
constexpr std::array<std::array<std::uint8_t, 3>, 16> TOP_COLOURS = {{
    {31, 42, 68},
    {25, 25, 28},
    {228, 228, 222},
    {140, 140, 142},
    {85, 90, 55},
    {110, 30, 40},
    {60, 85, 120},
    {190, 150, 50},
    {40, 75, 50},
    {150, 70, 40},
    {200, 180, 150},
    {55, 57, 60},
    {170, 35, 35},
    {30, 100, 105},
    {150, 130, 170},
    {100, 70, 50},
}};
constexpr std::array<std::array<std::uint8_t, 3>, 10> BOTTOM_COLOURS = {{
    {40, 55, 85},
    {90, 115, 150},
    {24, 24, 26},
    {55, 57, 60},
    {170, 150, 110},
    {80, 85, 55},
    {110, 110, 112},
    {90, 65, 45},
    {30, 38, 60},
    {190, 175, 145},
}};

// One look from a 128-bit seed: s0 is bytes 0-7 of a 16-byte seed and s1
// bytes 8-15, little-endian. The server and the showcase share it, so one
// seed gives one look on every machine. Model 0 or 1, skin 0 to 9.
Appearance random_appearance(std::uint64_t s0, std::uint64_t s1);

// The same from the 16 bytes themselves.
Appearance random_appearance(const std::array<std::uint8_t, 16>& seed);

}  // namespace ilvo
