#pragma once
// The user-interface vertex that the overlay pipeline draws: position in
// pixels of the frame (origin top-left, y down), the atlas texture coordinate
// and an sRGB colour. 20 bytes, tightly packed; six per quad.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace ilvo {

// RGBA with red in the low byte: in memory the bytes read R, G, B, A.
constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(a) << 24;
}

struct HudVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t colour = 0;
    bool operator==(const HudVertex&) const = default;
};

static_assert(std::endian::native == std::endian::little, "the colour's bytes must read R, G, B, A");
static_assert(sizeof(HudVertex) == 20);
static_assert(offsetof(HudVertex, u) == 8);
static_assert(offsetof(HudVertex, colour) == 16);

}  // namespace ilvo
