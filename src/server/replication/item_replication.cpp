#include "server/replication/item_replication.h"

#include <optional>
#include <vector>

#include "protocol/fields.h"
#include "protocol/server_messages.h"
#include "server/replication/item_grid.h"
#include "server/replies.h"
#include "server/world_messages.h"

namespace ilvo {
namespace {

constexpr float ITEM_INTEREST_RADIUS_SQ = ITEM_INTEREST_RADIUS * ITEM_INTEREST_RADIUS;

// A removed item of the tick, its message written once for every client.
struct RemovedItem {
    std::uint32_t id = 0;
    std::uint32_t told_cell = ItemCells::NO_CELL;  // where its knowers know it; NO_CELL when nobody was sent it
    Message message;                               // none when nobody was sent it
};

// A changed item of the tick, looked up once for all clients.
struct ChangedItem {
    std::uint32_t id = 0;
    std::uint32_t told_cell = ItemCells::NO_CELL;
    const WorldItem* on_ground = nullptr;  // none once it left the ground
};

struct ItemReceiver {
    Server& server;
    PlayerSlot& slot;

    // The item's cell: every client that is sent an item holds it there.
    std::uint32_t send_item(std::uint32_t id, const WorldItem& item) const {
        send_to_player(server, slot, encode_world_item(id, item));
        const std::uint32_t cell = GroundItemGrid::cell_at(item.position.x, item.position.z);
        server.told_item_cells.assign(id, cell);
        return cell;
    }
    void send_removed(std::uint32_t id) const { send_to_player(server, slot, encode_tagged(WorldItemRemoved{id})); }
    // False when the client cannot know the item: its table is left unread.
    bool may_know(std::uint32_t told_cell) const {
        return told_cell != ItemCells::NO_CELL && slot.known_items.may_hold_in(told_cell);
    }
};

std::uint32_t told_cell_of(const ItemCells& told, std::uint32_t id) {
    return told.find(id).value_or(ItemCells::NO_CELL);
}

// Every client that knows a removed item forgets it this tick, so the item
// is told of no more unless it is sent again.
std::vector<RemovedItem> take_removed(ItemCells& told, const std::vector<std::uint32_t>& ids) {
    std::vector<RemovedItem> removed;
    removed.reserve(ids.size());
    for (const std::uint32_t id : ids) {
        const std::uint32_t cell = told_cell_of(told, id);
        removed.push_back(
            RemovedItem{id, cell, cell == ItemCells::NO_CELL ? Message{} : encode_tagged(WorldItemRemoved{id})});
    }
    for (const std::uint32_t id : ids) told.erase(id);
    return removed;
}

std::vector<ChangedItem> look_up_changed(const ItemCells& told, const World& world,
                                         const std::vector<std::uint32_t>& ids) {
    std::vector<ChangedItem> changed;
    changed.reserve(ids.size());
    for (const std::uint32_t id : ids) {
        const auto item = world.ground_items.find(id);
        const WorldItem* on_ground = item == world.ground_items.end() ? nullptr : &item->second;
        changed.push_back(ChangedItem{id, told_cell_of(told, id), on_ground});
    }
    return changed;
}

// `candidates` is room for the removed items the client may know: their
// tables are fetched together, then read.
void forward_item_changes(const std::vector<RemovedItem>& removed, const std::vector<ChangedItem>& changed,
                          const ItemReceiver& receiver, std::vector<const RemovedItem*>& candidates) {
    KnownItems& known = receiver.slot.known_items;
    candidates.clear();
    for (const RemovedItem& item : removed) {
        if (!receiver.may_know(item.told_cell)) continue;
        known.prefetch(item.id);
        candidates.push_back(&item);
    }
    for (const RemovedItem* item : candidates) {
        if (known.erase(item->id)) send_to_player(receiver.server, receiver.slot, item->message);
    }
    for (const ChangedItem& change : changed) {
        if (!change.on_ground) continue;
        const Vec3& position = change.on_ground->position;
        const bool near = within_horizontal_radius(position.x, position.z, receiver.slot.pose.x, receiver.slot.pose.z,
                                                   ITEM_INTEREST_RADIUS_SQ);
        if (!near && !(receiver.may_know(change.told_cell) && known.contains(change.id))) continue;
        known.insert(receiver.send_item(change.id, *change.on_ground), change.id);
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
        near,
        [&](std::uint32_t id) {
            const auto item = world.ground_items.find(id);
            if (item != world.ground_items.end()) receiver.send_item(id, item->second);
        },
        [&](std::uint32_t id) { receiver.send_removed(id); });
}

}  // namespace

void replicate_ground_items(Server& server, const Tick& tick) {
    const World& world = server.world;
    const bool recompute = server.schedule.count % ITEM_PASS_PERIOD == 0;
    std::optional<GroundItemGrid> grid;
    if (recompute && !server.players.logged_in.empty()) grid.emplace(world.ground_items);
    // Read before any client is sent an item again this tick.
    const std::vector<RemovedItem> removed = take_removed(server.told_item_cells, tick.changes.items_removed);
    const std::vector<ChangedItem> changed = look_up_changed(server.told_item_cells, world, tick.changes.items_changed);
    std::vector<const RemovedItem*> candidates;
    std::vector<std::uint64_t> near;
    for (const auto& [client, slot_index] : server.players.logged_in) {
        PlayerSlot& slot = server.players.slots[slot_index];
        if (!slot.occupied()) continue;
        const ItemReceiver receiver{server, slot};
        forward_item_changes(removed, changed, receiver, candidates);
        if (grid) recompute_known_items(world, *grid, receiver, near);
    }
}

}  // namespace ilvo
