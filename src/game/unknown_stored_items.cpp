#include "game/unknown_stored_items.h"

#include "db/inventory_texts.h"
#include "items/inventory_text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstddef>
#include <set>
#include <string>

namespace ilvo {

Status refuse_unknown_stored_items(Database& db, const ItemTable& table) {
    std::set<std::string> missing;
    std::size_t lines = 0;
    Status read = for_each_inventory_text(db, [&](std::string_view text) {
        for (const std::string_view id : unknown_item_ids(text, table)) {
            missing.emplace(id);
            ++lines;
        }
    });
    if (!read) return read;
    if (missing.empty()) return {};
    return Error{fmt::format(
        "stored inventories, chests or kilns hold items that items.toml lacks ({} lines): {}; put them back in "
        "items.toml before starting, as the next save would erase them",
        lines, fmt::join(missing, ", "))};
}

}  // namespace ilvo
