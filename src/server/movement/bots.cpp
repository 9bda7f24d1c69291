/*
 * Fills empty player slots with bots at start-up. For each bot, the lowest empty slot is taken
 * first, then a plot is assigned for that slot, then a spawn spot near the plot is found; a slot
 * with its wander state and a look drawn from the random source is stored, and the bot gets its
 * name by spawn order.
 */
#include "server/movement/bots.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/plot_assignment.h"
#include "server/plot_spawn.h"

namespace ilvo {

// bot_name(7) gives "bot007"; orders above 999 just get more digits.
std::string bot_name(std::size_t spawn_order) { return fmt::format("bot{:03}", spawn_order); }

Appearance draw_appearance(const RandomBytes& random_bytes) {
    std::array<std::uint8_t, 16> seed{};
    random_bytes(seed);
    return random_appearance(seed);
}

std::size_t spawn_bots(Players& players, World& world, const CollisionWorld& collision, std::size_t max_clients,
                       std::uint64_t bots, const RandomBytes& random_bytes) {
    // Never more bots than max_clients.
    const std::uint64_t wanted = std::min<std::uint64_t>(max_clients, bots);
    std::size_t spawned = 0;
    // `spawned` is both the count and the name number, so the names run from bot000 without gaps.
    for (; spawned < wanted; ++spawned) {
        const std::optional<std::uint16_t> index = lowest_empty_slot(players, max_clients);
        if (!index) break;
        // Bots own no stored items: what comes back with the plot is none.
        const std::optional<PlotChange> plot = assign_plot(world, PlotSlot::for_bot(*index));
        // When no plot is free, the loop ends before the slot is filled, so the slot stays empty.
        if (!plot) break;
        const MoveState spawn = plot_spawn(collision, world.plot_corners[plot->plot]);
        PlayerSlot slot = new_player_slot(*index, Occupant::bot(), spawn, draw_appearance(random_bytes));
        // The wander state is what makes move_bodies treat this slot as a bot.
        slot.wander = first_wander_state(*index, spawn);
        players.slots[*index] = std::move(slot);
        players.names[*index] = bot_name(spawned);
    }
    return spawned;
}

}  // namespace ilvo
