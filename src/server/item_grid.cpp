/*
 * Builds a bucket grid of the ground items by counting sort: one pass counts items per cell, a
 * prefix sum turns the counts into each cell's start in cell_start_, and a second pass writes each
 * item's id and position into entries_ at its cell's next free place. Within a cell, items keep
 * the map's iteration order.
 */
#include "server/item_grid.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"

namespace ilvo {

// Positions outside the grid fall into the border cells, so every item gets a valid cell;
// saturating_cast keeps very large values within int before the clamp.
int GroundItemGrid::cell_of(float coordinate) {
    const int cell = saturating_cast<int>(std::floor((coordinate - ORIGIN) / CELL));
    return std::clamp(cell, 0, CELLS_PER_SIDE - 1);
}

GroundItemGrid::GroundItemGrid(const GroundItems& items) {
    // Two passes: count the items of each cell, then place them.
    constexpr std::size_t cells = static_cast<std::size_t>(CELLS_PER_SIDE) * CELLS_PER_SIDE;
    std::vector<std::uint32_t> cell_of_item;
    cell_of_item.reserve(items.size());
    // One entry more than there are cells: counts go in at cell + 1, so the prefix sum below
    // leaves each cell's first index at its own entry and items.size() at the last.
    cell_start_.assign(cells + 1, 0);
    for (const auto& [id, item] : items) {
        const auto cell =
            static_cast<std::uint32_t>(cell_of(item.position.z) * CELLS_PER_SIDE + cell_of(item.position.x));
        cell_of_item.push_back(cell);
        ++cell_start_[cell + 1];
    }
    for (std::size_t cell = 0; cell < cells; ++cell) cell_start_[cell + 1] += cell_start_[cell];
    // Each cell's write position starts at its start; the second pass walks the map in the same
    // order as the first, so cell_of_item[i] belongs to the i-th item.
    std::vector<std::uint32_t> next(cell_start_.begin(), cell_start_.end() - 1);
    entries_.resize(items.size());
    std::size_t i = 0;
    for (const auto& [id, item] : items) {
        entries_[next[cell_of_item[i++]]++] = Entry{id, item.position.x, item.position.z};
    }
}

}  // namespace ilvo
