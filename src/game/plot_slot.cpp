/*
 * Matches occupants against the plot slots: a slot and an occupant match only when their kinds
 * agree and the field that kind uses agrees, and the search returns the lowest-numbered matching
 * slot.
 */
#include "game/plot_slot.h"

namespace ilvo {
PlotSlots vacant_plot_slots() { return PlotSlots{}; }

bool occupant_matches(const PlotSlot& slot, const PlotSlot& occupant) {
    if (slot.kind != occupant.kind) return false;
    switch (slot.kind) {
        case PlotSlotKind::player: return slot.account == occupant.account;
        case PlotSlotKind::bot: return slot.bot == occupant.bot;
        // A vacant occupant matches no slot, even a vacant one, so find_occupant_slot never
        // returns a vacant slot.
        case PlotSlotKind::vacant: return false;
    }
    return false;
}

std::optional<std::uint16_t> find_occupant_slot(const PlotSlots& slots, const PlotSlot& occupant) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (occupant_matches(slots[i], occupant)) return static_cast<std::uint16_t>(i);
    }
    return std::nullopt;
}

}  // namespace ilvo
