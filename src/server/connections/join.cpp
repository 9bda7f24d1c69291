/*
 * Accepts a verified login. It reads the account again or creates it, then takes a free slot and a
 * plot, loads the plot's colliders and the spawn, and builds the player slot with its inventory
 * and skills. The join messages are sent before the new slot is stored in players.slots and
 * logged_in. Because of that order, present_players, other_plot_owners and the to_others loop all
 * leave the joiner out.
 */
#include "server/connections/join.h"

#include <fmt/format.h>

#include <vector>

#include "common/console.h"
#include "game/plot_assignment.h"
#include "game/plot_pieces.h"
#include "items/inventory_text.h"
#include "server/connections/logins.h"
#include "server/connections/test_kit.h"
#include "server/plot_spawn.h"
#include "server/server.h"
#include "server/tick/tick.h"
#include "skills/offline_training.h"
#include "skills/skills_text.h"

namespace ilvo {
namespace {

// Only logged-in clients are scanned; a pending login never matches.
std::optional<std::uint16_t> slot_of_account(const Players& players, std::int64_t account) {
    for (const auto& [client, slot] : players.logged_in) {
        if (players.slots[slot].account == account) return slot;
    }
    return std::nullopt;
}

// The account as it stands now. Another connection may have created the
// name, logged it in or saved it since this one was challenged, so nothing
// read at the request is trusted. Refuses and gives none when the login
// cannot go on.
std::optional<AccountRecord> current_account(Server& server, ClientId client, const VerifiedLogin& login) {
    Result<std::optional<AccountRecord>> found = find_account(server.world.db, login.name);
    if (!found) {
        refuse_login(server, client, database_error_text(found.error()));
        return std::nullopt;
    }
    // An existing account must carry the same key and must not already be in play.
    if (*found) {
        if ((*found)->public_key != login.public_key) {
            refuse_login(server, client, NAME_OWNED_BY_OTHER_KEY);
            return std::nullopt;
        }
        if (slot_of_account(server.players, (*found)->id)) {
            refuse_login(server, client, ALREADY_CONNECTED);
            return std::nullopt;
        }
        return std::move(**found);
    }
    // No account under this name yet: it is created now, stamped with the current Unix time.
    Result<std::int64_t> created =
        create_account(server.world.db, login.name, login.public_key, server.deps.clock->unix_now());
    if (!created) {
        console_err(fmt::format("[db] create account: {}", created.error()));
        // Gone on the next tick, without a refusal.
        PendingLogin& entry = server.players.pending_logins[client];
        entry.disconnect_at = server.deps.clock->now();
        return std::nullopt;
    }
    console_out(fmt::format("[server] new account '{}' (#{})", login.name, *created));
    // Apart from id, name and key, the fields keep AccountRecord's defaults.
    AccountRecord account;
    account.id = *created;
    account.name = login.name;
    account.public_key = login.public_key;
    return account;
}

// Every other occupied plot with its holder's slot, in plot order.
std::vector<PlotOwner> other_plot_owners(const Server& server) {
    std::vector<PlotOwner> owners;
    const PlotSlots& plots = server.world.plot_slots;
    for (std::size_t plot = 0; plot < plots.size(); ++plot) {
        std::optional<std::uint16_t> owner;
        // A bot plot names its bot slot directly. A player plot needs its account logged in, so a
        // plot whose holder has no slot is left out, and so is the joiner's newly assigned plot.
        if (plots[plot].kind == PlotSlotKind::bot) owner = plots[plot].bot;
        if (plots[plot].kind == PlotSlotKind::player) owner = slot_of_account(server.players, plots[plot].account);
        if (owner) owners.push_back(PlotOwner{static_cast<std::uint16_t>(plot), owner});
    }
    return owners;
}

// Every occupied player slot, in slot order.
std::vector<PlayerInfo> present_players(const Players& players) {
    std::vector<PlayerInfo> infos;
    for (const PlayerSlot& slot : players.slots) {
        if (!slot.occupied()) continue;
        // bot is 1 exactly when the slot wanders.
        infos.push_back(PlayerInfo{.slot = slot.index,
                                   .name = players.names[slot.index],
                                   .bot = static_cast<std::uint8_t>(slot.wander ? 1 : 0),
                                   .appearance = slot.appearance});
    }
    return infos;
}

void send_join_messages(Server& server, ClientId client, const Joiner& joiner) {
    const std::vector<PlotOwner> owners = other_plot_owners(server);
    const std::vector<PlayerInfo> players = present_players(server.players);
    const JoinMessages messages = build_join_sequence(joiner, JoinWorld{
                                                                  .items = server.world.item_table,
                                                                  .pieces = server.world.construction.piece_table,
                                                                  .recipes = server.world.production.recipes,
                                                                  .snapshot_hz = server.config.snapshot_hz,
                                                                  .plot_owners = owners,
                                                                  .players = players,
                                                              });
    for (const Message& message : messages.to_joiner) server.connections->send(client, NetChannel::Reliable, message);
    // logged_in does not yet hold the joiner, so it gets none of to_others.
    for (const auto& [other, slot] : server.players.logged_in) {
        for (const Message& message : messages.to_others) {
            server.connections->send(other, NetChannel::Reliable, message);
        }
    }
}

}  // namespace

std::optional<std::uint16_t> accept_login(Server& server, Tick& tick, ClientId client, const VerifiedLogin& login) {
    const std::optional<AccountRecord> account = current_account(server, client, login);
    if (!account) return std::nullopt;
    // Past this point, a failure no longer goes through refuse_login. Each path below either
    // disconnects at once or writes its own new pending entry.
    server.players.pending_logins.erase(client);

    // The search is bounded by max_clients.
    const std::optional<std::uint16_t> index = lowest_empty_slot(server.players, server.max_clients);
    if (!index) {
        // Bots hold every slot: gone at once, without a word.
        server.connections->disconnect(client);
        return std::nullopt;
    }
    World& world = server.world;
    const std::optional<PlotChange> plot = assign_plot(world, PlotSlot::player(account->id));
    if (!plot) {
        server.connections->send(client, NetChannel::Reliable, encode_login_refused(SERVER_FULL));
        const Instant now = server.deps.clock->now();
        // A fresh entry is needed because the old one was erased above; advance_login disconnects
        // the client once the delay passes.
        PendingLogin refused;
        refused.connected_at = now;
        refused.disconnect_at = now + REFUSAL_DISCONNECT_DELAY;
        server.players.pending_logins[client] = std::move(refused);
        return std::nullopt;
    }
    // The player's own items come back onto the plot's ground.
    tick.changes.items_changed.insert(tick.changes.items_changed.end(), plot->items.begin(), plot->items.end());
    // Colliders are loaded first, so plot_spawn places the player against the plot's pieces.
    load_plot_colliders(world, plot->plot, server.collision, true);
    const MoveState spawn = plot_spawn(server.collision, world.plot_corners[plot->plot]);

    PlayerSlot slot =
        new_player_slot(*index, Occupant::human(client), spawn, draw_appearance(server.deps.random_bytes));
    slot.account = account->id;
    slot.inventory = decode_inventory_text(account->inventory, world.item_table, PLAYER_INVENTORY_SLOTS);
    if (server.config.test_kit) slot.inventory = grant_test_kit(world.item_table, slot.inventory);
    const std::int64_t now = server.deps.clock->unix_now();
    // Stored skills are parsed and decayed to now before the offline gain since last_logout is
    // worked out and applied.
    slot.skills = apply_skill_decay(parse_skills(account->skills, account->offline_skill, now), now);
    const std::optional<OfflineTrainingGain> gain = offline_training_gain(slot.skills, account->last_logout, now);
    if (gain) slot.skills = apply_offline_training(slot.skills, *gain, now);
    // A missed login time costs nothing.
    (void)set_last_login(world.db, account->id, now);

    send_join_messages(server, client,
                       Joiner{.slot = *index,
                              .name = account->name,
                              .appearance = slot.appearance,
                              .pose = spawn,
                              .plot = plot->plot,
                              .inventory = slot.inventory,
                              .skills = slot.skills,
                              .offline_training = gain});
    console_out(
        fmt::format("[server] {} joined as #{} from {}", account->name, *index, client_address_text(server, client)));
    // Only now does the player count as present; it was left out of the lists sent above.
    server.players.names[*index] = account->name;
    server.players.slots[*index] = std::move(slot);
    server.players.logged_in[client] = *index;
    // Its address may start the next login it has waiting.
    server.connections->trust(client);
    return index;
}

}  // namespace ilvo
