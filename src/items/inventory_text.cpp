/*
 * Writes item slots as text lines and reads them back, keyed by item id rather than table index.
 * Encoding skips empty slots and items the table lacks. Decoding rebuilds a list of the requested
 * size and skips malformed or unknown lines. It also gives a tool stored without uses the count
 * from `new_tool_uses`. `unknown_item_ids` applies the same field-count filter to list the ids
 * that decoding would reject.
 */
#include "items/inventory_text.h"

#include "common/console.h"
#include "common/decimal_text.h"
#include "common/numeric.h"
#include "common/utf8_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace ilvo {
namespace {

struct InventoryLine {
    std::uint64_t slot = 0;
    ItemStack stack;
};

// Absent when a field that must read does not.
std::optional<InventoryLine> read_line(const std::vector<std::string_view>& fields, const ItemTable& table) {
    // The caller has already checked that there are four or five fields, so fields[0] to fields[3]
    // exist.
    const std::optional<std::uint64_t> slot = parse_decimal<std::uint64_t>(fields[0]);
    const std::optional<std::uint16_t> item = find_item(table, fields[1]);
    const std::optional<std::uint32_t> qty = parse_decimal<std::uint32_t>(fields[2]);
    const std::optional<std::uint8_t> quality = parse_decimal<std::uint8_t>(fields[3]);
    if (!slot || !item || !qty || !quality) return std::nullopt;
    // An unreadable fifth field counts as no uses.
    const std::uint16_t uses = fields.size() == 5 ? parse_decimal<std::uint16_t>(fields[4]).value_or(0) : 0;
    return InventoryLine{*slot, ItemStack{*item, *qty, uses, *quality}};
}

}  // namespace

std::string encode_inventory_text(const ItemSlots& slots, const ItemTable& table) {
    std::string text;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::optional<ItemStack>& slot = slots[i];
        if (!slot || slot->item >= table.items.size()) continue;
        // The quality is widened to `unsigned` so it prints as a number rather than a character.
        text += fmt::format("{} {} {} {}", i, table.items[slot->item].id, slot->qty, unsigned{slot->quality});
        // Zero uses are left out, which makes a four-field line.
        if (slot->uses != 0) text += fmt::format(" {}", slot->uses);
        text.push_back('\n');
    }
    return text;
}

ItemSlots decode_inventory_text(std::string_view text, const ItemTable& table, std::size_t size) {
    ItemSlots slots(size);
    for (const std::string_view line : split_lines(text)) {
        const std::vector<std::string_view> fields = split_white_space(line);
        if (fields.size() < 4 || fields.size() > 5) continue;
        std::optional<InventoryLine> read = read_line(fields, table);
        if (!read) {
            console_err(fmt::format("[db] skipping unknown inventory entry: {}", line));
            continue;
        }
        // A later line for the same slot overwrites an earlier one.
        if (read->slot >= size || read->stack.qty == 0) continue;
        ItemStack& stack = read->stack;
        const std::uint32_t durability = table.items[stack.item].durability;
        // Only items with durability get uses filled in; other items keep 0.
        if (durability > 0 && stack.uses == 0) stack.uses = new_tool_uses(stack.quality, durability);
        slots[read->slot] = stack;
    }
    return slots;
}

std::vector<std::string_view> unknown_item_ids(std::string_view text, const ItemTable& table) {
    std::vector<std::string_view> unknown;
    for (const std::string_view line : split_lines(text)) {
        const std::vector<std::string_view> fields = split_white_space(line);
        if (fields.size() < 4 || fields.size() > 5) continue;
        if (!find_item(table, fields[1])) unknown.push_back(fields[1]);
    }
    return unknown;
}

std::uint16_t new_tool_uses(std::uint8_t quality, std::uint32_t durability) {
    // Quality 50 with durability 100 gives (0.5 + 0.5) × 100 = 100; quality 0 gives 50.
    const float uses = std::round((static_cast<float>(quality) / 100.0f + 0.5f) * static_cast<float>(durability));
    // The clamp keeps at least one use and stays within 16 bits before the cast.
    return saturating_cast<std::uint16_t>(std::clamp(uses, 1.0f, 65535.0f));
}

}  // namespace ilvo
