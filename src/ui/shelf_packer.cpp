/*
 * Places rectangles left to right on horizontal shelves, keeping 2 pixels free right of and below
 * each. A rectangle that does not fit the current shelf starts a new one below the tallest
 * rectangle so far.
 */
#include "ui/shelf_packer.h"

#include <algorithm>

namespace ilvo {
namespace {

constexpr std::uint64_t GAP = 2;

}  // namespace

ShelfPacker::ShelfPacker(std::uint32_t size, std::uint32_t x, std::uint32_t y, std::uint32_t shelf_height)
    : size_(size), x_(x), y_(y), shelf_height_(shelf_height) {}

std::optional<AtlasSpot> ShelfPacker::place(std::uint32_t w, std::uint32_t h) {
    // For example, with size 1024, x 1000 and w 30, the sum 1032 exceeds 1024, so a new shelf
    // begins at x 0.
    if (x_ + w + GAP > size_) {
        x_ = 0;
        y_ = y_ + shelf_height_ + GAP;
        shelf_height_ = h;
    } else {
        shelf_height_ = std::max<std::uint64_t>(shelf_height_, h);
    }
    // A rectangle wider than a whole shelf fits nowhere either.
    if (y_ + h + GAP > size_ || x_ + w + GAP > size_) return std::nullopt;
    const AtlasSpot spot{static_cast<std::uint32_t>(x_), static_cast<std::uint32_t>(y_)};
    x_ += w + GAP;
    return spot;
}

}  // namespace ilvo
