// items.toml as the server reads it at start-up. Besides memory safety:
// whatever the file holds, the loader gives a catalogue or a text beginning
// with the file's path, and a catalogue it gives keeps its promises (ids
// unique, non-empty and without white space, the map naming each index, a
// stack of at least 1, and of 1 for a tool) and its names reach a client
// unchanged through ItemNames.

#include "common/utf8_text.h"
#include "fuzz_files.h"
#include "items/item_catalog.h"
#include "protocol/catalog_messages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ilvo::fuzz::write_input("items.toml", data, size);
    const ilvo::Result<ilvo::ItemTable> table = ilvo::load_item_catalog(path);
    if (!table) {
        if (!table.error().starts_with(path)) __builtin_trap();
        return 0;
    }
    if (table->by_id.size() != table->items.size()) __builtin_trap();
    for (std::size_t i = 0; i < table->items.size(); ++i) {
        const ilvo::ItemDef& item = table->items[i];
        if (item.id.empty() || ilvo::has_white_space(item.id)) __builtin_trap();
        if (table->by_id.at(item.id) != i) __builtin_trap();
        if (item.stack < 1 || (item.durability != 0 && item.stack != 1)) __builtin_trap();
    }
    const std::optional<ilvo::ItemNames> sent = ilvo::decode_item_names(ilvo::encode_item_names(*table));
    if (!sent || sent->names.size() != table->items.size()) __builtin_trap();
    for (std::size_t i = 0; i < table->items.size(); ++i) {
        if (sent->names[i] != table->items[i].name) __builtin_trap();
    }
    return 0;
}
