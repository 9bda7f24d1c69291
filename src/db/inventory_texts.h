#pragma once
// Every stored inventory text at once: the players' inventories and the
// chest and kiln stores, read row by row with where each lies, for the
// start-up check of the item ids they name.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ilvo {

// Where a stored inventory text lies: an account's inventory, or the
// chest_items row of a piece (a kiln's output under the negated id).
struct InventoryPlace {
    // The account of the inventory or the piece's owner; none for a store
    // whose piece no row holds.
    std::optional<std::int64_t> account;
    // The chest_items row's piece id; none for an account's inventory.
    std::optional<std::int64_t> store;
    // The account's stored name, or the piece's stored kind.
    std::string name;
};

// Calls `visit` with each stored text and its place; the first row that does
// not read ends the walk with its error.
Status for_each_inventory_text(Database& db,
                               const std::function<void(const InventoryPlace& place, std::string_view text)>& visit);

}  // namespace ilvo
