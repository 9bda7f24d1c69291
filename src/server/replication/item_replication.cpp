#include "server/replication/item_replication.h"

#include <optional>

#include "protocol/fields.h"
#include "protocol/server_messages.h"
#include "server/replication/item_grid.h"
#include "server/replication/world_messages.h"
#include "server/requests/replies.h"

namespace ilvo {
namespace {

constexpr float ITEM_INTEREST_RADIUS_SQ = ITEM_INTEREST_RADIUS * ITEM_INTEREST_RADIUS;

struct ItemReceiver {
    Server& server;
    PlayerSlot& slot;

    // False when the item is not on the ground.
    bool send_item(const World& world, std::uint32_t id) const {
        const std::optional<Message> added = encode_world_item(world, id);
        if (added) send_to_player(server, slot, *added);
        return added.has_value();
    }
    void send_removed(std::uint32_t id) const { send_to_player(server, slot, encode_tagged(WorldItemRemoved{id})); }
};

void forward_item_changes(const World& world, const TickChanges& changes, const ItemReceiver& receiver) {
    KnownItems& known = receiver.slot.known_items;
    for (const std::uint32_t id : changes.items_removed) {
        if (known.erase(id)) receiver.send_removed(id);
    }
    for (const std::uint32_t id : changes.items_changed) {
        const auto item = world.ground_items.find(id);
        const bool on_ground = item != world.ground_items.end();
        const Vec3& position = on_ground ? item->second.position : Vec3{};
        const bool near = on_ground && within_horizontal_radius(position.x, position.z, receiver.slot.pose.x,
                                                                receiver.slot.pose.z, ITEM_INTEREST_RADIUS_SQ);
        if (!near && !known.contains(id)) continue;
        if (receiver.send_item(world, id)) known.insert(GroundItemGrid::cell_at(position.x, position.z), id);
    }
}

// The client's set becomes the items within the radius: the new ones are
// sent, then the ones left behind removed.
void recompute_known_items(const World& world, const GroundItemGrid& grid, const ItemReceiver& receiver,
                           std::vector<std::uint64_t>& near) {
    near.clear();
    grid.for_each_entity_in_radius(
        receiver.slot.pose.x, receiver.slot.pose.z, ITEM_INTEREST_RADIUS,
        [&near](std::uint32_t cell, std::uint32_t id) { near.push_back(KnownItems::key(cell, id)); });
    receiver.slot.known_items.replace(
        near, [&](std::uint32_t id) { receiver.send_item(world, id); },
        [&](std::uint32_t id) { receiver.send_removed(id); });
}

}  // namespace

void replicate_ground_items(Server& server, const Tick& tick) {
    const World& world = server.world;
    const bool recompute = server.schedule.count % ITEM_PASS_PERIOD == 0;
    std::optional<GroundItemGrid> grid;
    if (recompute && !server.players.logged_in.empty()) grid.emplace(world.ground_items);
    std::vector<std::uint64_t> near;
    for (const auto& [client, slot_index] : server.players.logged_in) {
        PlayerSlot& slot = server.players.slots[slot_index];
        if (!slot.occupied()) continue;
        const ItemReceiver receiver{server, slot};
        forward_item_changes(world, tick.changes, receiver);
        if (grid) recompute_known_items(world, *grid, receiver, near);
    }
}

}  // namespace ilvo
