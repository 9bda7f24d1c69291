/*
 * Builds the grid's flat index in two steps. First each item gets a cell, and each cell's count is
 * stored one place up in cell_start_. Summing those counts gives each cell's starting offset, and
 * the items are then copied into entries_ grouped by cell, rows of cells in order.
 */
#include "server/replication/item_grid.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"

namespace ilvo {

int GroundItemGrid::cell_of(float coordinate) {
    // saturating_cast keeps a huge or infinite coordinate in int range before the clamp. For
    // example, -815 gives floor(-0.375) = -1, which is clamped to cell 0.
    const int cell = saturating_cast<int>(std::floor((coordinate - ORIGIN) / CELL));
    return std::clamp(cell, 0, CELLS_PER_SIDE - 1);
}

std::uint32_t GroundItemGrid::cell_at(float x, float z) {
    return static_cast<std::uint32_t>(cell_of(z) * CELLS_PER_SIDE + cell_of(x));
}

GroundItemGrid::GroundItemGrid(const GroundItems& items) {
    // One walk over the table, then a counting sort of its copy by cell.
    std::vector<Entry> placed;
    placed.reserve(items.size());
    cell_start_.assign(CELL_COUNT + 1, 0);
    for (const auto& [id, item] : items) {
        const float x = item.position.x;
        const float z = item.position.z;
        const std::uint32_t cell = cell_at(x, z);
        placed.push_back(Entry{cell, id, x, z});
        ++cell_start_[cell + 1];
    }
    for (std::size_t cell = 0; cell < CELL_COUNT; ++cell) cell_start_[cell + 1] += cell_start_[cell];
    std::vector<std::uint32_t> next(cell_start_.begin(), cell_start_.end() - 1);
    entries_.resize(placed.size());
    for (const Entry& entry : placed) entries_[next[entry.cell]++] = entry;
}

}  // namespace ilvo
