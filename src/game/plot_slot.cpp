#include "game/plot_slot.h"

namespace ilvo {
namespace {

constexpr int GRID_CELLS = 15;
constexpr int SQUARE_FIRST = 6;
constexpr int SQUARE_LAST = 8;
constexpr float FIRST_CORNER = -370.0f;
constexpr float CELL = 50.0f;

bool in_square(int cell) { return cell >= SQUARE_FIRST && cell <= SQUARE_LAST; }

}  // namespace

PlotCorners compute_plot_corners() {
    PlotCorners corners{};
    std::size_t index = 0;
    for (int row = 0; row < GRID_CELLS; ++row) {
        for (int column = 0; column < GRID_CELLS; ++column) {
            if (in_square(row) && in_square(column)) continue;
            corners[index++] = PlotCorner{FIRST_CORNER + CELL * static_cast<float>(column),
                                          FIRST_CORNER + CELL * static_cast<float>(row)};
        }
    }
    return corners;
}

PlotSlots vacant_plot_slots() { return PlotSlots{}; }

bool occupant_matches(const PlotSlot& slot, const PlotSlot& occupant) {
    if (slot.kind != occupant.kind) return false;
    switch (slot.kind) {
        case PlotSlotKind::player: return slot.account == occupant.account;
        case PlotSlotKind::bot: return slot.bot == occupant.bot;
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
