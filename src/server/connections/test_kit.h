#pragma once
// The building materials that every login tops up to when the server runs
// with its test kit on.

#include <array>
#include <cstdint>
#include <string_view>

#include "items/item_catalog.h"
#include "items/item_stack.h"

namespace ilvo {

struct TestKitRow {
    std::string_view item;
    std::uint32_t target = 0;
    std::uint8_t quality = 0;
};

inline constexpr std::array<TestKitRow, 5> TEST_KIT = {{
    {"pedra", 150, 55},
    {"tijolo_recuperado", 200, 60},
    {"madeira", 150, 65},
    {"argila", 100, 60},
    {"entulho", 60, 50},
}};

// For each row, an item the inventory holds less of (whatever the quality)
// than its target is topped up to it with one stack of the row's quality,
// as far as it fits. Items missing from the catalogue are skipped.
ItemSlots grant_test_kit(const ItemTable& items, const ItemSlots& inventory);

}  // namespace ilvo
