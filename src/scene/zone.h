#pragma once
// The zone of a world position: which plot, the central square, a street,
// common land or the danger zone. A pure function of the position, shared by
// server and client; and where each plot lies.

#include <array>
#include <cstdint>

namespace ilvo {

constexpr int PLOT_COUNT = 216;

enum class ZoneKind : std::uint8_t {
    plot = 0,
    central_square = 1,
    street = 2,
    common_land = 3,
    danger = 4,
};

struct Zone {
    ZoneKind kind = ZoneKind::common_land;
    std::uint16_t plot = 0;  // 0 to 215, meaningful only for a plot
    bool operator==(const Zone&) const = default;
};

// The zone at (x, z) in metres: the 750 m grid of 50 m cells around the
// origin (central 3 x 3 cells the square, every other cell a 40 m plot in a
// 5 m street margin), common land outside it, the danger zone from 625 m.
Zone zone_at(float x, float z);

// 1 when (x, z) lies in the danger zone, else 0: the danger flag of the
// generated buildings and node spots.
std::uint8_t danger_flag(float x, float z);

// World position of a plot's corner; the plot is the 40 m square from it.
struct PlotCorner {
    float x = 0.0f;
    float z = 0.0f;

    bool operator==(const PlotCorner&) const = default;
};

using PlotCorners = std::array<PlotCorner, PLOT_COUNT>;

// The corners in plot-index order: cells of 50 m numbered row by row (rows
// along Z), the central 3 x 3 cells skipped, as zone_at numbers them.
PlotCorners compute_plot_corners();

}  // namespace ilvo
