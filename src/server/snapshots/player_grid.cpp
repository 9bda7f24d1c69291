/*
 * Maps positions to clamped ground squares and rebuilds the grid's slot layout, so that
 * for_each_near reads each square's slots as one contiguous range.
 */
#include "server/snapshots/player_grid.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "protocol/entity_state.h"

namespace ilvo {

std::size_t PlayerGrid::cell_of(float coordinate) {
    const float cell = std::floor((coordinate + POSITION_OFFSET_XZ) / GRID_CELL_METRES);
    const auto index = saturating_cast<std::int32_t>(cell);
    // Coordinates below the first square count in square 0, and those past the last count in
    // square 40.
    return static_cast<std::size_t>(std::clamp(index, 0, static_cast<std::int32_t>(GRID_CELLS_PER_SIDE) - 1));
}

void PlayerGrid::build(std::span<const std::uint16_t> slots, std::span<const Vec3> positions) {
    // A counting sort: squares are counted, their starts summed, then filled
    // in slot order.
    starts_.fill(0);
    const auto cell = [&](std::uint16_t slot) {
        const Vec3& at = positions[slot];
        return cell_of(at.z) * GRID_CELLS_PER_SIDE + cell_of(at.x);
    };
    // Each count goes one index up, so that after the prefix sum starts_[c] is where square c
    // begins and starts_[c + 1] is where it ends.
    for (const std::uint16_t slot : slots) ++starts_[cell(slot) + 1];
    for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
    std::array<std::uint32_t, GRID_CELLS_PER_SIDE * GRID_CELLS_PER_SIDE> next{};
    // `next` is a write cursor per square, which leaves starts_ intact for lookups.
    std::copy(starts_.begin(), starts_.end() - 1, next.begin());
    slots_.resize(slots.size());
    // Slots keep their input order within each square.
    for (const std::uint16_t slot : slots) slots_[next[cell(slot)]++] = slot;
}

}  // namespace ilvo
