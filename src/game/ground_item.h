#pragma once
// Items lying in the world. An item on public ground, or on the plot of an
// owner who is present, is a WorldItem with a world position; an item on the
// plot of an absent owner is a StoredPlotItem with only its plot-local
// position, until the owner's plot is assigned again.

#include "db/world_items.h"
#include "game/plot_slot.h"
#include "items/item_catalog.h"
#include "scene/geometry.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace ilvo {

struct WorldItem {
    std::optional<std::int64_t> owner;  // set while the item lies on its owner's plot
    Vec3 local;                         // relative to the owner's plot corner; y is the height
    std::int64_t id = 0;                // world_items row id
    std::uint32_t qty = 0;
    std::uint16_t item = 0;  // index into the item table
    std::uint16_t uses = 0;
    std::uint8_t quality = 0;
    Vec3 position;  // world position

    bool operator==(const WorldItem&) const = default;
};

struct StoredPlotItem {
    std::int64_t id = 0;  // world_items row id
    std::uint32_t qty = 0;
    std::uint16_t item = 0;
    std::uint16_t uses = 0;
    std::uint8_t quality = 0;
    Vec3 local;
};

// Keyed by the id clients see, the low 32 bits of the row id; ordered so that
// every walk over the ground is the same on every run.
using GroundItems = std::map<std::uint32_t, WorldItem>;
// Account id to its items, in the order they were stored.
using StoredPlotItems = std::unordered_map<std::int64_t, std::vector<StoredPlotItem>>;

std::uint32_t ground_item_key(std::int64_t row_id);

struct LoadedGroundItems {
    GroundItems ground;
    StoredPlotItems stored;
};

// Rows without a plot owner lie on public ground; rows with one are stored
// for their owner, since nobody is present at load. Rows naming an item the
// catalogue lacks are reported, left out and left in the database.
LoadedGroundItems restore_ground_items(std::span<const StoredItem> rows, const ItemTable& items);

// The stored item back on the ground of its owner's plot at `corner`.
WorldItem place_on_plot(const StoredPlotItem& stored, std::int64_t owner, const PlotCorner& corner);
StoredPlotItem store_off_plot(const WorldItem& item);

std::size_t stored_plot_item_count(const StoredPlotItems& stored);

}  // namespace ilvo
