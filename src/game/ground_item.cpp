/*
 * Converts stored world_items rows into in-memory ground items and back. At load, each row whose
 * item the catalogue knows becomes either a public WorldItem keyed by its row id or a
 * StoredPlotItem listed under its owner's account. place_on_plot and store_off_plot move plot
 * items between those two forms using the plot corner.
 */
#include "game/ground_item.h"

#include "common/console.h"

#include <fmt/format.h>

namespace ilvo {

// Keeps the low 32 bits, so row ids 1 and 4294967297 give the same key.
std::uint32_t ground_item_key(std::int64_t row_id) { return static_cast<std::uint32_t>(row_id); }

LoadedGroundItems restore_ground_items(std::span<const StoredItem> rows, const ItemTable& items) {
    LoadedGroundItems loaded;
    for (const StoredItem& row : rows) {
        const std::optional<std::uint16_t> item = find_item(items, row.item);
        if (!item) {
            console_err(fmt::format("[game] world item {} has unknown item '{}', ignored", row.id, row.item));
            continue;
        }
        const Vec3 position{row.x, row.y, row.z};
        if (row.plot_owner) {
            loaded.stored[*row.plot_owner].push_back(
                StoredPlotItem{row.id, row.qty, *item, row.dur, row.quality, position});
        } else {
            // On public ground the local and world positions are the same coordinates. A later row
            // whose key matches an earlier one replaces it.
            loaded.ground.insert_or_assign(ground_item_key(row.id), WorldItem{std::nullopt, position, row.id, row.qty,
                                                                              *item, row.dur, row.quality, position});
        }
    }
    return loaded;
}

WorldItem place_on_plot(const StoredPlotItem& stored, std::int64_t owner, const PlotCorner& corner) {
    // Only x and z are offset by the corner; the height stays as it was stored.
    const Vec3 position{corner.x + stored.local.x, stored.local.y, corner.z + stored.local.z};
    return WorldItem{owner, stored.local, stored.id, stored.qty, stored.item, stored.uses, stored.quality, position};
}

StoredPlotItem store_off_plot(const WorldItem& item) {
    // The world position is dropped; only the plot-local position is kept.
    return StoredPlotItem{item.id, item.qty, item.item, item.uses, item.quality, item.local};
}

std::size_t stored_plot_item_count(const StoredPlotItems& stored) {
    std::size_t count = 0;
    for (const auto& [account, list] : stored) count += list.size();
    return count;
}

}  // namespace ilvo
