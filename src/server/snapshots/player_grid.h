#pragma once
// The occupied slots sorted by the square of ground they stand on, so that
// the players within a radius are found among the squares around it instead
// of among all slots: a receiver's scan grows with the players near it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "scene/geometry.h"

namespace ilvo {

// Squares of this side cover the quantised range of X and Z; a position
// beyond it counts in the nearest edge square.
constexpr float GRID_CELL_METRES = 40.0f;
constexpr std::size_t GRID_CELLS_PER_SIDE = 41;

class PlayerGrid {
public:
    // Sorts the slots into their squares by their x and z; `positions` is
    // indexed by slot.
    void build(std::span<const std::uint16_t> slots, std::span<const Vec3> positions);

    // Visits every slot whose square meets the square box of half-side
    // `radius` around (x, z): a superset of the slots within `radius`.
    template <class Visit>
    void for_each_near(float x, float z, float radius, Visit&& visit) const {
        const std::size_t x0 = cell_of(x - radius);
        const std::size_t x1 = cell_of(x + radius);
        const std::size_t z0 = cell_of(z - radius);
        const std::size_t z1 = cell_of(z + radius);
        for (std::size_t cz = z0; cz <= z1; ++cz) {
            const std::size_t row = cz * GRID_CELLS_PER_SIDE;
            const std::uint32_t end = starts_[row + x1 + 1];
            for (std::uint32_t i = starts_[row + x0]; i < end; ++i) visit(slots_[i]);
        }
    }

private:
    static std::size_t cell_of(float coordinate);

    // Slots square by square, row by row along Z; the slots of square c are
    // slots_[starts_[c], starts_[c + 1]).
    std::array<std::uint32_t, GRID_CELLS_PER_SIDE * GRID_CELLS_PER_SIDE + 1> starts_{};
    std::vector<std::uint16_t> slots_;
};

}  // namespace ilvo
