/*
 * Hands out and frees plot slots and moves a player's ground items between the world's ground and
 * its per-account store. assign_plot draws a vacant slot with the world random source and puts any
 * stored items back relative to that plot's corner. release_plot marks the slot vacant and moves
 * every ground item the player owns into the store.
 */
#include "game/plot_assignment.h"

#include "common/numeric.h"
#include "game/world.h"
#include "game/world_random.h"

#include <algorithm>

namespace ilvo {
namespace {

std::vector<std::uint16_t> vacant_slots(const PlotSlots& slots) {
    std::vector<std::uint16_t> vacant;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].kind == PlotSlotKind::vacant) vacant.push_back(static_cast<std::uint16_t>(i));
    }
    return vacant;
}

std::vector<std::uint32_t> put_stored_items_on_plot(World& world, std::int64_t account, const PlotCorner& corner) {
    std::vector<std::uint32_t> ids;
    const auto stored = world.stored_plot_items.find(account);
    if (stored == world.stored_plot_items.end()) return ids;
    for (const StoredPlotItem& item : stored->second) {
        const std::uint32_t key = ground_item_key(item.id);
        // insert_or_assign replaces any ground item already held under the same key.
        world.ground_items.insert_or_assign(key, place_on_plot(item, account, corner));
        ids.push_back(key);
    }
    world.stored_plot_items.erase(stored);
    return ids;
}

std::vector<std::uint32_t> store_items_of_plot(World& world, std::int64_t account) {
    std::vector<std::uint32_t> ids;
    // operator[] creates the account's entry even when no item follows; put_stored_items_on_plot
    // erases that entry at the next assignment.
    std::vector<StoredPlotItem>& stored = world.stored_plot_items[account];
    for (auto item = world.ground_items.begin(); item != world.ground_items.end();) {
        if (item->second.owner != account) {
            ++item;
            continue;
        }
        stored.push_back(store_off_plot(item->second));
        ids.push_back(item->first);
        item = world.ground_items.erase(item);
    }
    return ids;
}

}  // namespace

std::optional<PlotChange> assign_plot(World& world, const PlotSlot& occupant) {
    if (const std::optional<std::uint16_t> held = find_occupant_slot(world.plot_slots, occupant)) {
        return PlotChange{*held, {}};
    }
    const std::vector<std::uint16_t> vacant = vacant_slots(world.plot_slots);
    if (vacant.empty()) return std::nullopt;

    const float draw = next_random(world.rng);
    // The draw, scaled by the vacant count, is cast to an index. std::min keeps a product at or
    // past the count on the last vacant slot.
    const std::size_t pick = saturating_cast<std::uint32_t>(static_cast<float>(vacant.size()) * draw);
    const std::uint16_t plot = vacant[std::min(pick, vacant.size() - 1)];
    world.plot_slots[plot] = occupant;

    if (occupant.kind != PlotSlotKind::player) return PlotChange{plot, {}};
    return PlotChange{plot, put_stored_items_on_plot(world, occupant.account, world.plot_corners[plot])};
}

std::optional<PlotChange> release_plot(World& world, const PlotSlot& occupant) {
    const std::optional<std::uint16_t> held = find_occupant_slot(world.plot_slots, occupant);
    if (!held) return std::nullopt;
    world.plot_slots[*held].kind = PlotSlotKind::vacant;
    // Non-player occupants carry no ground items, so their change lists none.
    if (occupant.kind != PlotSlotKind::player) return PlotChange{*held, {}};
    return PlotChange{*held, store_items_of_plot(world, occupant.account)};
}

}  // namespace ilvo
