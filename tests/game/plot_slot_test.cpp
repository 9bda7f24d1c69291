// Which occupant holds a plot slot.

#include "game/plot_slot.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

// A slot matches only when both the kind and the number agree. A vacant slot that keeps its last
// occupant's number matches nobody.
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
    // Of the two slots held by account 7, the lowest index wins. The bot numbered 7 is kept
    // separate by kind.
    EXPECT_EQ(find_occupant_slot(slots, PlotSlot::player(7)), 12);
    EXPECT_EQ(find_occupant_slot(slots, PlotSlot::for_bot(7)), 3);
    EXPECT_EQ(find_occupant_slot(slots, PlotSlot::player(8)), std::nullopt);
}

}  // namespace
}  // namespace ilvo
