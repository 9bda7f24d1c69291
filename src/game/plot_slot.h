#pragma once
// The 216 plots of the city and who holds each: a player by account, a bot
// by its player-slot number, or nobody.

#include "scene/zone.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ilvo {

constexpr std::size_t PLOT_SLOT_COUNT = PLOT_COUNT;

enum class PlotSlotKind : std::uint16_t { player = 0, bot = 1, vacant = 2 };

// A slot, or an occupant asking for one. The fields a vacant slot keeps from
// its last occupant mean nothing.
struct PlotSlot {
    PlotSlotKind kind = PlotSlotKind::vacant;
    std::uint16_t bot = 0;     // player-slot number, for a bot
    std::int64_t account = 0;  // account id, for a player

    static PlotSlot player(std::int64_t account) { return PlotSlot{PlotSlotKind::player, 0, account}; }
    static PlotSlot for_bot(std::uint16_t player_slot) { return PlotSlot{PlotSlotKind::bot, player_slot, 0}; }

    bool operator==(const PlotSlot&) const = default;
};

using PlotSlots = std::array<PlotSlot, PLOT_SLOT_COUNT>;

PlotSlots vacant_plot_slots();

// A vacant slot matches nobody; a bot matches by slot number, a player by account.
bool occupant_matches(const PlotSlot& slot, const PlotSlot& occupant);

// The first slot the occupant holds.
std::optional<std::uint16_t> find_occupant_slot(const PlotSlots& slots, const PlotSlot& occupant);

}  // namespace ilvo
