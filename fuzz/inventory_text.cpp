// The stored inventory text as a login, a chest or a kiln reads it back: the
// first byte picks the slot count (a player's 30, a chest's 16, a kiln
// store's 4 or 1), the rest is the text. Besides memory safety: the slots
// have the count asked for and hold known items of at least one each, and
// writing them out and reading them back gives the same slots.

#include "items/inventory_text.h"
#include "common/console.h"
#include "fuzz_files.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    constexpr std::array<std::size_t, 4> SLOT_COUNTS = {30, 16, 4, 1};
    const std::size_t slots = SLOT_COUNTS[data[0] % SLOT_COUNTS.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const ilvo::ItemTable& items = ilvo::fuzz::shipped_items();

    const ilvo::ConsoleCapture quiet;  // skipped lines are reported one by one
    const ilvo::ItemSlots read = ilvo::decode_inventory_text(text, items, slots);
    if (read.size() != slots) __builtin_trap();
    for (const std::optional<ilvo::ItemStack>& slot : read) {
        if (slot && (slot->item >= items.items.size() || slot->qty == 0)) __builtin_trap();
    }
    const std::string stored = ilvo::encode_inventory_text(read, items);
    if (ilvo::decode_inventory_text(stored, items, slots) != read) __builtin_trap();
    return 0;
}
