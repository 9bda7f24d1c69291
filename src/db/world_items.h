#pragma once
// The `world_items` table: items on public ground, and items kept on an
// owner's plot (at plot-local positions) whether the owner is present or not.

#include "common/result.h"
#include "db/clock.h"
#include "db/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {

// A `world_items` row as read; `item` is the item's text id.
struct StoredItem {
    std::int64_t id = 0;
    std::string item;
    std::uint32_t qty = 0;
    std::uint8_t quality = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::optional<std::int64_t> plot_owner;  // none on public ground
    std::uint16_t dur = 0;                   // uses left of a tool
};

// The values of an item being put down; the row id comes from the insert.
struct NewWorldItem {
    std::string item;
    std::uint32_t qty = 0;
    std::uint8_t quality = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    std::optional<std::int64_t> plot_owner;
    std::uint16_t dur = 0;
};

Result<std::vector<StoredItem>> load_world_items(Database& db);
// Returns the new row id.
Result<std::int64_t> insert_world_item(Database& db, const NewWorldItem& item, std::int64_t now = unix_now());
Status update_world_item_qty(Database& db, std::int64_t item_id, std::uint32_t qty);
Status delete_world_item(Database& db, std::int64_t item_id);

}  // namespace ilvo
