/*
 * Sorts a world position into a plot, the central square, a street, common land or the danger
 * zone, and lists where every plot's corner lies. zone_at shifts the point into grid space, finds
 * its 50 m cell by floor division, and tests the offset inside that cell against the 5 m margin.
 * plot_index and compute_plot_corners both walk the cells row by row and skip the central 3 x 3,
 * so a plot's index and its corner always agree. danger_flag only turns zone_at's answer into 0 or
 * 1.
 */
#include "scene/zone.h"

#include "common/numeric.h"

#include <cmath>
#include <cstddef>

namespace ilvo {
namespace {

// Half the grid's width: 15 cells of 50 m give 750 m, so 375 m on each side of the origin.
constexpr float GRID_HALF = 375.0f;
constexpr float CELL = 50.0f;
constexpr float MARGIN = 5.0f;
constexpr float DANGER_DISTANCE = 625.0f;
constexpr std::int32_t GRID_CELLS = 15;
// -375 + 5: the grid's edge moved in by the street margin.
constexpr float FIRST_CORNER = -370.0f;  // the first plot's corner, inside its margin

// Cells 6, 7 and 8 are the middle three of 0 to 14.
bool in_square(std::int32_t cell) { return cell >= 6 && cell <= 8; }

// Cells numbered row by row, skipping the nine of the central square.
std::uint16_t plot_index(std::int32_t row, std::int32_t column) {
    // Rows 0 to 5 hold 15 plots each, 90 in all, and rows 6 to 8 hold 12 each, 36 in all, so row 9
    // starts at 126 (15 * 9 - 9). For example, row 7, column 10 gives 90 + 12 + 7 = 109, and row
    // 14, column 14 gives 215, the last of PLOT_COUNT.
    std::int32_t index = 0;
    if (row < 6) {
        index = 15 * row + column;
    } else if (row <= 8) {
        index = 90 + 12 * (row - 6) + (column < 6 ? column : column - 3);
    } else {
        index = 15 * row + column - 9;
    }
    return static_cast<std::uint16_t>(index);
}

}  // namespace

Zone zone_at(float x, float z) {
    // The bounds are strict, so a point exactly 375 m out counts as outside the grid.
    if (std::fabs(x) < GRID_HALF && std::fabs(z) < GRID_HALF) {
        const float gx = x + GRID_HALF;
        const float gz = z + GRID_HALF;
        const std::int32_t column = saturating_cast<std::int32_t>(std::floor(gx / CELL));
        const std::int32_t row = saturating_cast<std::int32_t>(std::floor(gz / CELL));
        if (in_square(column) && in_square(row)) return Zone{ZoneKind::central_square, 0};
        // lx and lz are the point's offset within its cell, 0 to 50 m.
        const float lx = gx - CELL * static_cast<float>(column);
        const float lz = gz - CELL * static_cast<float>(row);
        // The plot covers [5, 45) along each axis. For example, x = -370 gives gx = 5 and lies
        // inside, while x = -330 gives lx = 45 and lands in the street.
        const bool inside_x = lx >= MARGIN && lx < CELL - MARGIN;
        const bool inside_z = lz >= MARGIN && lz < CELL - MARGIN;
        if (inside_x && inside_z) return Zone{ZoneKind::plot, plot_index(row, column)};
        return Zone{ZoneKind::street, 0};
    }
    // The larger axis distance makes the danger zone a square band. (400, 700) gives 700, which is
    // danger; (500, 500) gives 500, which is common land.
    const float far = std::fmax(std::fabs(x), std::fabs(z));
    if (far >= DANGER_DISTANCE) return Zone{ZoneKind::danger, 0};
    return Zone{ZoneKind::common_land, 0};
}

std::uint8_t danger_flag(float x, float z) { return zone_at(x, z).kind == ZoneKind::danger ? 1 : 0; }

PlotCorners compute_plot_corners() {
    PlotCorners corners{};
    std::size_t index = 0;
    for (std::int32_t row = 0; row < GRID_CELLS; ++row) {
        for (std::int32_t column = 0; column < GRID_CELLS; ++column) {
            if (in_square(row) && in_square(column)) continue;
            // index ends at exactly 216 and follows the same order as plot_index. Each corner sits
            // 5 m into its cell, where zone_at's plot test begins.
            corners[index++] = PlotCorner{FIRST_CORNER + CELL * static_cast<float>(column),
                                          FIRST_CORNER + CELL * static_cast<float>(row)};
        }
    }
    return corners;
}

}  // namespace ilvo
