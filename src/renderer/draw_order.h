#pragma once
// The order in which a draw list is recorded, so that buffers, pipelines and
// material sets change as seldom as possible. Both orders are stable: draws
// with equal keys keep their draw-index order.

#include <cstdint>
#include <vector>

#include "renderer/draw_source.h"

namespace ilvo {

// Lists up to this long are sorted by insertion, longer ones by a stable merge sort.
constexpr std::size_t INSERTION_SORT_LIMIT = 20;

struct DrawSortKey {
    std::uint8_t skinned = 0;
    std::uint32_t pipeline = 0;  // 0 for a draw without a known material
    std::uint32_t material = 0;
    auto operator<=>(const DrawSortKey&) const = default;
};

// The main order's key: skinned flag, pipeline key, material index.
DrawSortKey draw_item_sort_key(const DrawSource& source, std::uint32_t index);

// Main list: by skinned flag (static first), pipeline key, material.
void sort_main_list(std::vector<std::uint32_t>& list, const DrawSource& source);

// Depth and cascade lists: by skinned flag, then material.
void sort_shadow_list(std::vector<std::uint32_t>& list, const DrawSource& source);

}  // namespace ilvo
