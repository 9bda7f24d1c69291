#pragma once
// Places rectangles into a square texture, left to right on shelves; each
// shelf is as tall as its tallest rectangle and everything keeps a 2-pixel
// gap. The order of placement fixes the layout.

#include <cstdint>
#include <optional>

namespace ilvo {

struct AtlasSpot {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool operator==(const AtlasSpot&) const = default;
};

class ShelfPacker {
public:
    // `size` is the texture's edge; the first shelf starts at (x, y) with the given height.
    ShelfPacker(std::uint32_t size, std::uint32_t x, std::uint32_t y, std::uint32_t shelf_height);

    // The top-left corner for a w x h rectangle, or none when it fits nowhere
    // below the shelves used so far.
    std::optional<AtlasSpot> place(std::uint32_t w, std::uint32_t h);

private:
    std::uint64_t size_;
    std::uint64_t x_;
    std::uint64_t y_;
    std::uint64_t shelf_height_;
};

}  // namespace ilvo
