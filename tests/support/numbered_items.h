#pragma once
// Catalogues of many plain items, for the limits of count lists.

#include "items/item_catalog.h"

#include <fmt/format.h>

#include <cstddef>
#include <string>

namespace ilvo::test {

// Items "i000", "i001", ... at the indexes their numbers give.
inline ItemTable numbered_items(std::size_t count) {
    ItemTable table;
    for (std::size_t i = 0; i < count; ++i) {
        table.by_id.emplace(fmt::format("i{:03}", i), static_cast<std::uint16_t>(i));
        table.items.push_back(ItemDef{fmt::format("i{:03}", i), "", 1, 0});
    }
    return table;
}

// An inline table naming the first `count` numbered items once each.
inline std::string numbered_count_table(std::size_t count) {
    std::string text = "{ i000 = 1";
    for (std::size_t i = 1; i < count; ++i) text += fmt::format(", i{:03} = 1", i);
    return text + " }";
}

}  // namespace ilvo::test
