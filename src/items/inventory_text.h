#pragma once
// The stored text of a list of item slots (a player's inventory, a chest, a
// kiln store): one line per occupied slot, "slot id qty quality [uses]".
// Items go by text id, so the text survives a reordered catalogue.

#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo {

std::string encode_inventory_text(const ItemSlots& slots, const ItemTable& table);

// Never fails as a whole: a line with a bad number or an unknown item id is
// reported with "[db] skipping unknown inventory entry: {}" and skipped; lines
// beyond `size`, with qty 0 or the wrong number of fields are dropped silently.
// A tool stored without uses gets the uses of a new tool of its quality.
ItemSlots decode_inventory_text(std::string_view text, const ItemTable& table, std::size_t size);

// The item ids of the text's lines that the item table lacks, in line order,
// repeats included: the lines that reading would skip for their id alone.
std::vector<std::string_view> unknown_item_ids(std::string_view text, const ItemTable& table);

// clamp(round((quality / 100 + 0.5) × durability), 1, 65535): the uses of a
// new tool of that quality.
std::uint16_t new_tool_uses(std::uint8_t quality, std::uint32_t durability);

}  // namespace ilvo
