/*
 * Checks missing_material_lines, which compares a material list with slot contents. It returns one
 * "count name" line for each material the slots cannot cover, in list order. Names come from the
 * item table or from a plain list of display names.
 */
#include "items/material_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint16_t STONE = 0;
constexpr std::uint16_t CLAY = 1;
constexpr std::uint16_t UNKNOWN = 9;

const ItemTable& items() {
    static const ItemTable table{
        {{"pedra", "Pedra", 50, 0}, {"argila", "Argila", 50, 0}},
        {{"pedra", STONE}, {"argila", CLAY}},
    };
    return table;
}

TEST(MissingMaterialLines, OneLinePerShortMaterialInListOrder) {
    ItemSlots slots(6);
    slots[1] = ItemStack{STONE, 2, 0, 10};
    slots[4] = ItemStack{STONE, 4294967295u, 0, 90};  // totals do not wrap at 32 bits
    slots[5] = ItemStack{CLAY, 1, 0, 50};
    // Each entry is checked against the full slots on its own. CLAY 4 against 1 held gives "3
    // Argila", while CLAY 1 is covered; STONE holds 4294967297 in all, which covers its entry.
    const std::vector<ItemCount> materials = {{UNKNOWN, 2}, {CLAY, 4}, {STONE, 4294967295u}, {CLAY, 1}};
    EXPECT_THAT(missing_material_lines(materials, slots, items()), ElementsAre("2 ?", "3 Argila"));
    EXPECT_THAT(missing_material_lines({}, slots, items()), IsEmpty());
    // The client's list of display names gives the same lines.
    const std::vector<std::string> names = {"Pedra", "Argila"};
    EXPECT_THAT(missing_material_lines(materials, slots, names), ElementsAre("2 ?", "3 Argila"));
}

}  // namespace
}  // namespace ilvo
