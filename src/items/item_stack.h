#pragma once
// How items are held: stacks, and fixed-length lists of slots that are a
// player's inventory, a chest or a kiln store.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ilvo {

constexpr std::size_t PLAYER_INVENTORY_SLOTS = 30;

// The unit of recipe inputs, piece costs and material lists.
struct ItemCount {
    std::uint16_t item = 0;
    std::uint32_t count = 0;

    bool operator==(const ItemCount&) const = default;
};

struct ItemStack {
    std::uint16_t item = 0;
    std::uint32_t qty = 0;
    std::uint16_t uses = 0;    // uses left of a tool; 0 for items that are not tools
    std::uint8_t quality = 0;  // the rules make 1 to 100

    bool operator==(const ItemStack&) const = default;
};

// A fixed-length list; an empty slot is nullopt. No operation changes the length.
using ItemSlots = std::vector<std::optional<ItemStack>>;

}  // namespace ilvo
