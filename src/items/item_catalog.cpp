/*
 * Loads the item catalogue into a table with a list of item definitions and an id-to-index map,
 * and answers lookups against it. Loading reads and parses the file through the shared catalogue
 * reader. It then checks each entry's id and name and records the entry at its position in the
 * file. The lookups fall back to "?" or a stack size of 1 for indices outside the table, so
 * callers holding a stale index still get a value.
 */
#include "items/item_catalog.h"

#include "common/utf8_text.h"
#include "items/toml_records.h"

#include <fmt/format.h>

#include <algorithm>

namespace ilvo {
namespace {

// Maps the keys of each item record to the fields of RawItem.
const RecordShape ITEM_SHAPE{
    "struct RawItem",
    std::tuple{
        Field<RawItem, std::string>{"id", &RawItem::id, true},
        Field<RawItem, std::string>{"name", &RawItem::name, true},
        Field<RawItem, std::uint32_t>{"stack", &RawItem::stack, true},
        Field<RawItem, std::uint32_t>{"durability", &RawItem::durability, false},
    },
};

}  // namespace

Result<CatalogFile<RawItem>> parse_item_file(std::string_view text) {
    Result<std::vector<RawItem>> entries = parse_catalog_list(text, "item", ITEM_SHAPE);
    // Parse errors are passed on as is; `read_catalog_file` adds the path.
    if (!entries) return std::move(entries).take_error();
    return CatalogFile<RawItem>{std::move(*entries)};
}

Result<ItemTable> load_item_catalog(std::string_view path) {
    Result<CatalogFile<RawItem>> file = read_catalog_file(path, &parse_item_file, "items", MAX_ITEM_TYPES);
    if (!file) return std::move(file).take_error();
    ItemTable table;
    for (RawItem& entry : file->entries) {
        // The stored inventory text separates fields by white space.
        if (entry.id.empty() || has_white_space(entry.id)) {
            return Error{fmt::format("{}: item id '{}' is empty or contains white space", path, entry.id)};
        }
        if (const auto overlong = overlong_sent_text({{"name", entry.name}})) {
            return Error{fmt::format("{}: item {}: {}", path, entry.id, *overlong)};
        }
        // The index is taken before the push, so it equals the entry's position in the list and in
        // the file.
        const auto index = static_cast<std::uint16_t>(table.items.size());
        // `emplace` returns false when the id is already present, which rejects the whole file.
        if (!table.by_id.emplace(entry.id, index).second) {
            return Error{fmt::format("{}: duplicate item id {}", path, entry.id)};
        }
        // Items with durability always stack to 1; other items stack to at least 1, so a stack of
        // 0 becomes 1.
        const std::uint32_t stack = entry.durability != 0 ? 1 : std::max<std::uint32_t>(entry.stack, 1);
        table.items.push_back(ItemDef{std::move(entry.id), std::move(entry.name), stack, entry.durability});
    }
    return table;
}

std::optional<std::uint16_t> find_item(const ItemTable& table, std::string_view id) {
    const auto found = table.by_id.find(std::string(id));
    if (found == table.by_id.end()) return std::nullopt;
    return found->second;
}

Result<std::vector<ItemCount>> resolve_item_counts(const ItemTable& table, const CountTable& counts) {
    std::vector<ItemCount> resolved;
    for (const auto& [id, count] : counts) {
        const std::optional<std::uint16_t> item = find_item(table, id);
        // The error text is just the first id not found, for the caller to place in its own
        // message.
        if (!item) return Error{id};
        resolved.push_back(ItemCount{*item, count});
    }
    return resolved;
}

std::string_view item_display_name(const ItemTable& table, std::uint16_t item) {
    if (item >= table.items.size()) return "?";
    return table.items[item].name;
}

std::string_view item_display_name(std::span<const std::string> names, std::uint16_t item) {
    if (item >= names.size()) return "?";
    return names[item];
}

std::uint32_t stack_size(const ItemTable& table, std::uint16_t item) {
    if (item >= table.items.size()) return 1;
    return table.items[item].stack;
}

}  // namespace ilvo
