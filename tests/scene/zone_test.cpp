/*
 * Checks that zone_at maps world X/Z coordinates onto a 15 × 15 grid of 50-unit cells between −375
 * and 375. In that grid, each cell's 40-unit plot is ringed by street and the middle 3 × 3 cells
 * form the central square. Plots are numbered row by row, skipping the square, and
 * compute_plot_corners must agree with that numbering.
 */
#include "scene/zone.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

// The tests only pass indices 0 to 215, so the narrowing cast to uint16_t never wraps.
Zone plot(int index) { return Zone{ZoneKind::plot, static_cast<std::uint16_t>(index)}; }
// These constants pair each non-plot kind with index 0, and the table compares against them as
// whole Zone values.
constexpr Zone SQUARE{ZoneKind::central_square, 0};
constexpr Zone STREET{ZoneKind::street, 0};
constexpr Zone COMMON{ZoneKind::common_land, 0};
constexpr Zone DANGER{ZoneKind::danger, 0};

// A plot spans offsets 5 to 45 within its cell, start included and end excluded, so x = −370 (cell
// 0 starts at −375) is inside and −330 is street. For the index, row 9 column 6 is cell 9 × 15 + 6
// = 141, less the 9 square cells before it, giving 132.
TEST(ZoneAt, Table) {
    struct Case {
        const char* name;
        float x;
        float z;
        Zone expected;
    };
    const Case cases[] = {
        {"origin is the central square", 0.0f, 0.0f, SQUARE},
        {"near corner of the square", -75.0f, -75.0f, SQUARE},
        {"far edge of the square is a street margin", 75.0f, 0.0f, STREET},
        {"plot 0 origin", -370.0f, -370.0f, plot(0)},
        {"just before plot 0 is street", -370.0001f, -370.0f, STREET},
        {"plot's far edge excluded", -330.0f, -370.0f, STREET},
        {"just inside plot 0's far edge", -330.0001f, -370.0f, plot(0)},
        {"row 1 column 7", -20.0f, -320.0f, plot(22)},
        {"row 9 column 6", -60.0f, 80.0f, plot(132)},
        {"row 6 column 0", -360.0f, -60.0f, plot(90)},
        {"row 6 column 9 skips the square", 90.0f, -60.0f, plot(96)},
        {"row 8 column 14", 360.0f, 60.0f, plot(125)},
        {"last plot", 360.0f, 360.0f, plot(215)},
        {"x = 375 is outside the grid", 375.0f, 0.0f, COMMON},
        {"z = 375 is outside the grid", 0.0f, 375.0f, COMMON},
        {"x = -375 is outside the grid", -375.0f, 100.0f, COMMON},
        {"just before the danger zone", 624.99f, 0.0f, COMMON},
        {"danger zone on X", 625.0f, 0.0f, DANGER},
        {"danger zone on negative Z", 0.0f, -625.0f, DANGER},
        {"danger zone diagonal", 700.0f, 700.0f, DANGER},
        // 374.99998 + 375 rounds to 750: column 15 is a street, never a plot.
        {"column 15 by rounding is a street", 374.99998f, 0.0f, STREET},
    };
    for (const Case& c : cases) EXPECT_EQ(zone_at(c.x, c.z), c.expected) << c.name;
}

TEST(ZoneAt, EveryPlotIndexOnceInGridOrder) {
    // The centre of each non-central cell, row by row, gives plots 0 to 215 in order.
    int next = 0;
    for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 15; ++c) {
            // Column c's cell starts at −375 + 50c, so adding 25 lands in its middle, well inside
            // the plot's 5–45 span.
            const float x = -350.0f + 50.0f * static_cast<float>(c);
            const float z = -350.0f + 50.0f * static_cast<float>(r);
            const Zone zone = zone_at(x, z);
            // Rows and columns 6 to 8 span −75 to 75, the central square, which takes no plot
            // number.
            if (r >= 6 && r <= 8 && c >= 6 && c <= 8) {
                EXPECT_EQ(zone, SQUARE);
                continue;
            }
            EXPECT_EQ(zone, plot(next)) << "row " << r << " column " << c;
            ++next;
        }
    }
    // 225 cells less the 9 of the square leave 216 numbered plots, which must equal PLOT_COUNT.
    EXPECT_EQ(next, PLOT_COUNT);
}

// A corner's x is −370 + 50 × column and its z is −370 + 50 × row, so plot 96, at row 6 column 9,
// has its corner at (80, −70).
TEST(PlotCorners, KnownPlots) {
    const PlotCorners corners = compute_plot_corners();
    const struct {
        std::size_t plot;
        PlotCorner corner;
    } cases[] = {
        {0, {-370.0f, -370.0f}},  // row 0, column 0
        {14, {330.0f, -370.0f}},  // end of the first row
        {90, {-370.0f, -70.0f}},  // row 6, column 0: the first row beside the square
        {96, {80.0f, -70.0f}},    // row 6, column 9: past the square
        {215, {330.0f, 330.0f}},
    };
    for (const auto& c : cases) EXPECT_EQ(corners[c.plot], c.corner) << "plot " << c.plot;
}

TEST(PlotCorners, NumberedAsZonesNumberThem) {
    const PlotCorners corners = compute_plot_corners();
    for (std::size_t plot = 0; plot < corners.size(); ++plot) {
        // Plots are 40 units wide, so adding 20 to the corner reaches the plot's middle; this ties
        // the corner numbering to the zone numbering.
        const Zone zone = zone_at(corners[plot].x + 20.0f, corners[plot].z + 20.0f);
        EXPECT_EQ(zone, (Zone{ZoneKind::plot, static_cast<std::uint16_t>(plot)})) << "plot " << plot;
    }
}

}  // namespace
}  // namespace ilvo
