#pragma once
// A spatial index over the ground items for the interest pass: a grid of
// square cells over the city, each cell's items stored together. Built once
// per pass, it answers every client's radius query by looking at the few
// cells the circle touches rather than at every item on the ground.

#include <cstdint>
#include <vector>

#include "game/ground_item.h"

namespace ilvo {

// Whether (x, z) lies within the radius of the centre, horizontally: the
// squares are compared, the border included.
inline bool within_horizontal_radius(float x, float z, float centre_x, float centre_z, float radius_sq) {
    const float dx = x - centre_x;
    const float dz = z - centre_z;
    return dx * dx + dz * dz <= radius_sq;
}

class GroundItemGrid {
public:
    // Items beyond the grid's edge are kept in its border cells.
    explicit GroundItemGrid(const GroundItems& items);

    // Calls `visit(cell, id)` for every item whose horizontal distance to
    // the centre is at most `radius`; cells in ascending order, each in id
    // order.
    template <class Visit>
    void for_each_entity_in_radius(float centre_x, float centre_z, float radius, Visit&& visit) const {
        const float radius_sq = radius * radius;
        const int first_col = cell_of(centre_x - radius);
        const int last_col = cell_of(centre_x + radius);
        const int first_row = cell_of(centre_z - radius);
        const int last_row = cell_of(centre_z + radius);
        for (int row = first_row; row <= last_row; ++row) {
            const std::size_t row_start = static_cast<std::size_t>(row) * CELLS_PER_SIDE;
            const std::uint32_t begin = cell_start_[row_start + static_cast<std::size_t>(first_col)];
            const std::uint32_t end = cell_start_[row_start + static_cast<std::size_t>(last_col) + 1];
            for (std::uint32_t i = begin; i < end; ++i) {
                const Entry& entry = entries_[i];
                if (within_horizontal_radius(entry.x, entry.z, centre_x, centre_z, radius_sq)) {
                    visit(entry.cell, entry.id);
                }
            }
        }
    }

    static constexpr float ORIGIN = -800.0f;  // the city spans -800 to +800 m on X and Z
    static constexpr float CELL = 40.0f;
    static constexpr int CELLS_PER_SIDE = 40;
    static constexpr std::size_t CELL_COUNT = static_cast<std::size_t>(CELLS_PER_SIDE) * CELLS_PER_SIDE;

    // The cell holding (x, z): rows along Z, columns along X.
    static std::uint32_t cell_at(float x, float z);

private:
    struct Entry {
        std::uint32_t cell = 0;
        std::uint32_t id = 0;
        float x = 0.0f;
        float z = 0.0f;
    };

    // Column or row of a coordinate, clamped to the grid.
    static int cell_of(float coordinate);

    // Where each cell's items begin in `entries_`, cells row by row, with
    // the end of the last cell after them.
    std::vector<std::uint32_t> cell_start_;
    std::vector<Entry> entries_;
};

}  // namespace ilvo
