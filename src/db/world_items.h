#pragma once
// The `world_items` table: items on public ground, and items kept on an
// owner's plot (at plot-local positions) whether the owner is present or not.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {

// The values of a `world_items` row besides its id; `item` is the item's text id.
struct WorldItemValues {
    std::string item;
    std::uint32_t qty = 0;
    std::uint8_t quality = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::optional<std::int64_t> plot_owner;  // none on public ground
    std::uint16_t dur = 0;                   // uses left of a tool
};

// A `world_items` row as read.
struct StoredItem : WorldItemValues {
    std::int64_t id = 0;
};

Result<std::vector<StoredItem>> load_world_items(Database& db);
// Returns the new row id.
Result<std::int64_t> insert_world_item(Database& db, const WorldItemValues& item, std::int64_t now);
Status update_world_item_qty(Database& db, std::int64_t item_id, std::uint32_t qty);
Status delete_world_item(Database& db, std::int64_t item_id);

}  // namespace ilvo
