#pragma once
// The overlay's room per frame: its vertex buffers hold this many vertices,
// and a frame's vertices beyond them are dropped without notice.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ilvo {

constexpr std::uint32_t MAX_UI_VERTICES = 120000;

// How many of a frame's `count` vertices the overlay copies and draws.
constexpr std::uint32_t ui_vertices_drawn(std::size_t count) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(count, MAX_UI_VERTICES));
}

}  // namespace ilvo
