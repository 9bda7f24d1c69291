#pragma once
// The item catalogue: every item type of the game, read once from
// "items.toml". Everywhere else an item is its 16-bit index in `items`; stored
// text names it by its text id.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ilvo {

struct ItemDef {
    std::string id;
    std::string name;
    std::uint32_t stack = 1;       // largest quantity one stack holds; 1 for every tool
    std::uint32_t durability = 0;  // uses of a new tool of quality 50; 0 = not a tool

    bool operator==(const ItemDef&) const = default;
};

struct ItemTable {
    std::vector<ItemDef> items;                          // position = item index
    std::unordered_map<std::string, std::uint16_t> by_id;

    bool operator==(const ItemTable&) const = default;
};

}  // namespace ilvo
