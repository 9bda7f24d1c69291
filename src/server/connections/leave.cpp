/*
 * Handles a client whose connection ended. A pending login is simply dropped. A logged-in player
 * is saved, its plot is freed, its slot is cleared keeping the index, and every remaining client
 * gets PlayerLeft.
 */
#include "server/connections/leave.h"

#include <fmt/format.h>

#include "common/console.h"
#include "game/plot_assignment.h"
#include "game/plot_pieces.h"
#include "protocol/server_messages.h"
#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {
namespace {

void send_to_everyone(Server& server, const Message& message) {
    for (const auto& [client, slot] : server.players.logged_in) {
        server.connections->send(client, NetChannel::Reliable, message);
    }
}

// The plot goes back to the city: its pieces leave the collision world with
// their hit points saved, the player's items on it are stored, and every
// client learns it is free. Only this plot's pieces are written: the other
// plots' hit points wait for the autosave.
void free_plot(Server& server, Tick& tick, std::int64_t account) {
    World& world = server.world;
    // The held plot is looked up before release_plot, which frees the plot.
    const std::optional<std::uint16_t> held = find_occupant_slot(world.plot_slots, PlotSlot::player(account));
    if (held) {
        for (const PlacedPiece& piece : plot_pieces_at_slot(world, *held)) {
            remove_piece_colliders(server.collision, piece.id);
        }
        save_plot_piece_hp(world, server.saves, *held);
    }
    const std::optional<PlotChange> released = release_plot(world, PlotSlot::player(account));
    if (!released) return;
    // The player's items on the plot leave the world in this tick's changes.
    tick.changes.items_removed.insert(tick.changes.items_removed.end(), released->items.begin(), released->items.end());
    const Message owner = encode_plot_owner(released->plot, std::nullopt);
    const Message unloaded = encode_tagged(PlotUnloaded{released->plot});
    for (const auto& [client, slot] : server.players.logged_in) {
        server.connections->send(client, NetChannel::Reliable, owner);
        // Every client learns the plot has no owner. PlotUnloaded goes only to clients whose
        // known_plots held it, and erase returns 1 for those.
        if (server.players.slots[slot].known_plots.erase(released->plot) != 0) {
            server.connections->send(client, NetChannel::Reliable, unloaded);
        }
    }
}

}  // namespace

void save_leaving_player(Database& db, const PlayerSlot& slot, const ItemTable& items, std::int64_t now) {
    const std::optional<AccountSaveRow> row = account_save_row(slot, items);
    if (!row) return;
    Status saved = save_players(db, std::span<const AccountSaveRow>(&*row, 1));
    // The logout time is written only after the row is saved, and either failure prints a single
    // line.
    if (saved) saved = set_last_logout(db, row->id, now);
    if (!saved) console_err(fmt::format("[db] save on disconnect: {}", saved.error()));
}

void client_left(Server& server, Tick& tick, ClientId client, const DisconnectReason& reason) {
    server.players.pending_logins.erase(client);
    const auto entry = server.players.logged_in.find(client);
    // A client that never logged in stops here.
    if (entry == server.players.logged_in.end()) return;
    const std::uint16_t index = entry->second;
    // The leaver is erased first, so it is not among those sent PlayerLeft.
    server.players.logged_in.erase(entry);

    PlayerSlot& slot = server.players.slots[index];
    if (slot.occupied()) {
        save_leaving_player(server.world.db, slot, server.world.item_table, server.deps.clock->unix_now());
    }
    console_out(fmt::format("[server] {} (#{}) left: {}", server.players.names[index], index, reason_text(reason)));
    if (slot.occupied() && slot.account) free_plot(server, tick, *slot.account);
    // The slot is cleared but keeps its own index.
    slot = PlayerSlot{};
    slot.index = index;
    send_to_everyone(server, encode_tagged(PlayerLeft{index}));
}

}  // namespace ilvo
