/*
 * Keeps each logged-in client's set of known ground items in step with the world, once per tick.
 * First, the tick's removals and changes are forwarded to each receiver. Then, on pass ticks, a
 * grid of all ground items is built once and every receiver's set is recomputed against the radius
 * around its pose. Sends go out on the reliable path, and the per-slot known set is shared state
 * that both steps read and change.
 */
#include "server/item_replication.h"

#include <optional>

#include "protocol/fields.h"
#include "protocol/server_messages.h"
#include "server/client_send.h"
#include "server/item_grid.h"
#include "server/world_messages.h"

namespace ilvo {
namespace {

// The radius is squared once here, because the squared radius is what within_horizontal_radius is
// given.
constexpr float ITEM_INTEREST_RADIUS_SQ = ITEM_INTEREST_RADIUS * ITEM_INTEREST_RADIUS;

// Bundles one receiver's connection, client and slot, so the helpers below can send to it and
// change its known set.
struct ItemReceiver {
    ServerConnections& connections;
    ClientId client;
    PlayerSlot& slot;

    void send_item(const World& world, std::uint32_t id) const {
        // Nothing is sent when encode_world_item gives no message.
        if (std::optional<Message> added = encode_world_item(world, id)) send_reliable(connections, client, *added);
    }
    void send_removed(std::uint32_t id) const {
        send_reliable(connections, client, encode_tagged(WorldItemRemoved{id}));
    }
};

bool near_player(const WorldItem& item, const PlayerSlot& slot) {
    return within_horizontal_radius(item.position.x, item.position.z, slot.pose.x, slot.pose.z,
                                    ITEM_INTEREST_RADIUS_SQ);
}

void forward_item_changes(const World& world, const TickChanges& changes, const ItemReceiver& receiver) {
    std::unordered_set<std::uint32_t>& known = receiver.slot.known_items;
    for (const std::uint32_t id : changes.items_removed) {
        // Only clients that were told of an item hear of its removal, and the id leaves their set
        // at the same time.
        if (known.erase(id) != 0) receiver.send_removed(id);
    }
    for (const std::uint32_t id : changes.items_changed) {
        const auto item = world.ground_items.find(id);
        const bool near = item != world.ground_items.end() && near_player(item->second, receiver.slot);
        // A changed item goes out when it is near or already known, so a known item that has moved
        // away still gets its update; it stays known until a pass drops it.
        if (!near && !known.contains(id)) continue;
        // Only an item that actually encoded is marked known.
        if (std::optional<Message> added = encode_world_item(world, id)) {
            send_reliable(receiver.connections, receiver.client, *added);
            known.insert(id);
        }
    }
}

// The client's set becomes the items within the radius: the new ones are
// sent, the ones left behind removed.
void recompute_known_items(const World& world, const GroundItemGrid& grid, const ItemReceiver& receiver,
                           std::vector<std::uint32_t>& added) {
    std::unordered_set<std::uint32_t>& known = receiver.slot.known_items;
    // Counts the known items met inside the radius walk, to tell whether the full scan below is
    // needed.
    std::size_t still_near = 0;
    added.clear();
    grid.for_each_entity_in_radius(receiver.slot.pose.x, receiver.slot.pose.z, ITEM_INTEREST_RADIUS,
                                   [&](std::uint32_t id) {
                                       if (known.contains(id)) {
                                           ++still_near;
                                           return;
                                       }
                                       receiver.send_item(world, id);
                                       added.push_back(id);
                                   });
    // Every known item is near only when all of them were met on the way.
    if (still_near != known.size()) {
        // This scan runs before the new items are inserted, so they are never checked here; each
        // old item is tested by its exact position. For example, with 5 known items and only 4 met
        // in the walk, the scan runs and drops the one that is no longer near.
        std::erase_if(known, [&](std::uint32_t id) {
            const auto item = world.ground_items.find(id);
            if (item != world.ground_items.end() && near_player(item->second, receiver.slot)) return false;
            receiver.send_removed(id);
            return true;
        });
    }
    // The new items are inserted last, so the count and the scan above saw only the old set.
    known.insert(added.begin(), added.end());
}

}  // namespace

// The grid is built only on pass ticks and only when someone is logged in. That one grid and the
// one `added` buffer serve every receiver.
void replicate_ground_items(Server& server, const Tick& tick) {
    const World& world = server.world;
    // A pass runs when the tick count is a multiple of ITEM_PASS_PERIOD, tick 0 included.
    const bool recompute = server.schedule.count % ITEM_PASS_PERIOD == 0;
    std::optional<GroundItemGrid> grid;
    if (recompute && !server.players.logged_in.empty()) grid.emplace(world.ground_items);
    std::vector<std::uint32_t> added;
    for (const auto& [client, slot_index] : server.players.logged_in) {
        PlayerSlot& slot = server.players.slots[slot_index];
        if (!slot.occupied()) continue;
        const ItemReceiver receiver{*server.connections, client, slot};
        // Changes are forwarded before the recompute, so the pass starts from a set that already
        // holds this tick's updates.
        forward_item_changes(world, tick.changes, receiver);
        if (grid) recompute_known_items(world, *grid, receiver, added);
    }
}

}  // namespace ilvo
