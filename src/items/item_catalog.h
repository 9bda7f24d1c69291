#pragma once
// The item catalogue: every item type of the game, read once from
// "items.toml". Everywhere else an item is its 16-bit index in `items`; stored
// text names it by its text id.

#include "common/result.h"
#include "items/catalog_file.h"
#include "items/item_stack.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
    std::vector<ItemDef> items;  // position = item index
    std::unordered_map<std::string, std::uint16_t> by_id;

    bool operator==(const ItemTable&) const = default;
};

// 0xFFFF stands for an empty slot on the wire, so one index less can be told apart.
constexpr std::size_t MAX_ITEM_TYPES = 65535;

// One entry of "items.toml" as written.
struct RawItem {
    std::string id;
    std::string name;
    std::uint32_t stack = 0;
    std::uint32_t durability = 0;
};

Result<CatalogFile<RawItem>> parse_item_file(std::string_view text);

// Reads "items.toml" at `path`; every error text begins with the path.
Result<ItemTable> load_item_catalog(std::string_view path);

std::optional<std::uint16_t> find_item(const ItemTable& table, std::string_view id);

// The counts with their ids resolved, in table order; the error text is the
// first id that the catalogue lacks, for the caller to word.
Result<std::vector<ItemCount>> resolve_item_counts(const ItemTable& table, const CountTable& counts);

// "?" for an index outside the catalogue.
std::string_view item_display_name(const ItemTable& table, std::uint16_t item);
// The same over a list of display names by item index, as the client holds them.
std::string_view item_display_name(std::span<const std::string> names, std::uint16_t item);

// 1 for an index outside the catalogue.
std::uint32_t stack_size(const ItemTable& table, std::uint16_t item);

}  // namespace ilvo
