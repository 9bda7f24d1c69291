#pragma once
// Every stored inventory text at once: the players' inventories and the
// chest and kiln stores, read row by row for the start-up check of the item
// ids they name.

#include "common/result.h"
#include "db/database.h"

#include <functional>
#include <string_view>

namespace ilvo {

// Calls `visit` with each stored text; the first row that does not read ends
// the walk with its error.
Status for_each_inventory_text(Database& db, const std::function<void(std::string_view text)>& visit);

}  // namespace ilvo
