// The plot grid's corners and numbering, and which occupant holds a slot.

#include "game/plot_slot.h"
#include "scene/zone.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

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
        const Zone zone = zone_at(corners[plot].x + 20.0f, corners[plot].z + 20.0f);
        EXPECT_EQ(zone, (Zone{ZoneKind::plot, static_cast<std::uint16_t>(plot)})) << "plot " << plot;
    }
}

TEST(PlotSlots, OccupantMatching) {
    const struct {
        const char* name;
        PlotSlot slot;
        PlotSlot occupant;
        bool matches;
    } cases[] = {
        {"same account", PlotSlot::player(7), PlotSlot::player(7), true},
        {"other account", PlotSlot::player(7), PlotSlot::player(8), false},
        {"same bot", PlotSlot::for_bot(3), PlotSlot::for_bot(3), true},
        {"other bot", PlotSlot::for_bot(3), PlotSlot::for_bot(4), false},
        {"bot number equal to the account", PlotSlot::for_bot(7), PlotSlot::player(7), false},
        {"vacant slot keeping its last player", {PlotSlotKind::vacant, 0, 7}, PlotSlot::player(7), false},
        {"vacant slot keeping its last bot", {PlotSlotKind::vacant, 3, 0}, PlotSlot::for_bot(3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(occupant_matches(c.slot, c.occupant), c.matches) << c.name;
}

TEST(PlotSlots, FirstHeldSlotIsFound) {
    PlotSlots slots = vacant_plot_slots();
    slots[40] = PlotSlot::player(7);
    slots[12] = PlotSlot::player(7);
    slots[3] = PlotSlot::for_bot(7);
    EXPECT_EQ(find_occupant_slot(slots, PlotSlot::player(7)), 12);
    EXPECT_EQ(find_occupant_slot(slots, PlotSlot::for_bot(7)), 3);
    EXPECT_EQ(find_occupant_slot(slots, PlotSlot::player(8)), std::nullopt);
}

}  // namespace
}  // namespace ilvo
