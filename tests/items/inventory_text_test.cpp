/*
 * Covers the text form of an inventory, one "slot id qty quality [uses]" line per filled slot.
 * Encoding writes the lines in slot order and adds the uses field only when it is not 0. Decoding
 * rebuilds a list of a given length: well-shaped lines it cannot use are reported on the error
 * stream, and other bad lines are dropped silently. Tools read back without uses get the uses of a
 * new tool, and unknown_item_ids lists the ids behind skipped lines. ConsoleCapture lets each case
 * check what was printed.
 */
#include "items/inventory_text.h"

#include "common/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

// The durabilities noted here drive the uses that decoding gives back to tools below.
constexpr std::uint16_t PEDRA = 0;
constexpr std::uint16_t PICARETA = 1;  // durability 100
constexpr std::uint16_t LIXA = 2;      // durability 3
constexpr std::uint16_t BROCA = 3;     // durability 200000

const ItemTable& items() {
    static const ItemTable table{
        {{"pedra", "Pedra", 50, 0},
         {"picareta", "Picareta", 1, 100},
         {"lixa", "Lixa", 1, 3},
         {"broca", "Broca", 1, 200000}},
        {{"pedra", PEDRA}, {"picareta", PICARETA}, {"lixa", LIXA}, {"broca", BROCA}},
    };
    return table;
}

ItemStack stack(std::uint16_t item, std::uint32_t qty, std::uint8_t quality, std::uint16_t uses = 0) {
    return ItemStack{item, qty, uses, quality};
}

// A list of `size` slots with the given stacks placed.
ItemSlots slots_with(std::size_t size, const std::vector<std::pair<std::size_t, ItemStack>>& placed) {
    ItemSlots slots(size);
    for (const auto& [index, item] : placed) slots[index] = item;
    return slots;
}

TEST(InventoryText, Writes) {
    // Slot 4 holds index 7, which has no definition, so encoding skips it. Slot 5 shows each field
    // at its largest: 32-bit qty, 8-bit quality and 16-bit uses.
    const ItemSlots slots = slots_with(6, {{0, stack(PEDRA, 12, 50)},
                                           {3, stack(PICARETA, 1, 80, 17)},
                                           {4, stack(7, 1, 50)},  // outside the catalogue: not written
                                           {5, stack(PEDRA, 4294967295u, 255, 65535)}});
    EXPECT_EQ(encode_inventory_text(slots, items()),
              "0 pedra 12 50\n3 picareta 1 80 17\n5 pedra 4294967295 255 65535\n");
    // A list with no stacks encodes to an empty string, not to blank lines.
    EXPECT_EQ(encode_inventory_text(ItemSlots(30), items()), "");
}

TEST(InventoryText, Reads) {
    struct Case {
        const char* name;
        std::string text;
        ItemSlots expected;
        std::vector<std::string> reported;
    };
    // Only these are reported, with the line's text minus its line ending: an unknown id, a
    // negative slot, a quality over 255 and a qty over 32 bits. A slot past the list, a qty of 0
    // and a wrong field count are dropped silently. Any Unicode white space separates fields, a
    // leading plus sign is accepted, and the last line for a slot wins.
    const Case cases[] = {
        {"empty text", "", ItemSlots(4), {}},
        {"blank lines", "\n \n\t\n", ItemSlots(4), {}},
        {"a stack and a tool with uses, last line without line feed",
         "0 pedra 12 50\n3 picareta 1 80 17",
         slots_with(4, {{0, stack(PEDRA, 12, 50)}, {3, stack(PICARETA, 1, 80, 17)}}),
         {}},
        {"carriage returns and runs of white space",
         "0   pedra\t12 50\r\n1 pedra 3 9\r\n",
         slots_with(4, {{0, stack(PEDRA, 12, 50)}, {1, stack(PEDRA, 3, 9)}}),
         {}},
        {"other Unicode white space separates fields",
         "2\u2003pedra\u00a05 7\n",
         slots_with(4, {{2, stack(PEDRA, 5, 7)}}),
         {}},
        {"a leading plus sign", "+1 pedra +5 +7\n", slots_with(4, {{1, stack(PEDRA, 5, 7)}}), {}},
        {"an unknown item is reported",
         "1 tijolo 5 50\n2 pedra 1 1\n",
         slots_with(4, {{2, stack(PEDRA, 1, 1)}}),
         {"[db] skipping unknown inventory entry: 1 tijolo 5 50"}},
        {"item ids are case-sensitive",
         "1 Pedra 5 50\n",
         ItemSlots(4),
         {"[db] skipping unknown inventory entry: 1 Pedra 5 50"}},
        {"a negative slot is reported",
         "-1 pedra 5 50\n",
         ItemSlots(4),
         {"[db] skipping unknown inventory entry: -1 pedra 5 50"}},
        {"a quality beyond 8 bits is reported",
         "1 pedra 5 300\r\n",
         ItemSlots(4),
         {"[db] skipping unknown inventory entry: 1 pedra 5 300"}},
        {"a qty beyond 32 bits is reported",
         "1 pedra 4294967296 5\n",
         ItemSlots(4),
         {"[db] skipping unknown inventory entry: 1 pedra 4294967296 5"}},
        {"a slot beyond the list is dropped silently", "40 pedra 5 50\n", ItemSlots(4), {}},
        {"a qty of 0 is dropped silently", "1 pedra 0 50\n", ItemSlots(4), {}},
        {"too few or too many fields are dropped silently", "1 pedra 5\n1 pedra 5 50 1 x\n", ItemSlots(4), {}},
        {"an unreadable fifth field counts as no uses",
         "1 pedra 5 50 abc\n",
         slots_with(4, {{1, stack(PEDRA, 5, 50)}}),
         {}},
        {"a later line for the same slot wins",
         "1 pedra 5 50\n1 pedra 6 60\n",
         slots_with(4, {{1, stack(PEDRA, 6, 60)}}),
         {}},
        {"a stack without uses keeps the uses it is given",
         "1 pedra 5 50 9\n",
         slots_with(4, {{1, stack(PEDRA, 5, 50, 9)}}),
         {}},
    };
    for (const Case& c : cases) {
        ConsoleCapture capture;
        // Each case decodes into 4 slots, and nothing may reach standard output.
        EXPECT_EQ(decode_inventory_text(c.text, items(), 4), c.expected) << c.name;
        EXPECT_EQ(capture.texts(Stream::err), c.reported) << c.name;
        EXPECT_TRUE(capture.texts(Stream::out).empty()) << c.name;
    }
}

// A tool stored without uses gets those of a new tool of its quality.
TEST(InventoryText, RepairsToolUses) {
    struct Case {
        const char* line;
        std::uint16_t uses;
    };
    // Expected uses follow durability × (0.5 + quality / 100), rounded half away from zero and
    // clamped to 16 bits. For example, picareta at quality 60 gets 100 × 1.1 = 110.
    const Case cases[] = {
        {"0 picareta 1 80\n", 130},      // 1.3 × 100
        {"0 picareta 1 80 0\n", 130},    // a written 0 as well
        {"0 picareta 1 80 xyz\n", 130},  // and an unreadable one
        {"0 picareta 1 80 17\n", 17},    // uses left are kept
        {"0 picareta 1 50\n", 100},      // quality 50: the durability
        {"0 lixa 1 0\n", 2},             // 1.5 rounds away from zero
        {"0 broca 1 100\n", 65535},      // 300000 is clamped
        {"0 picareta 1 255\n", 305},     // stored qualities may pass 100
    };
    for (const Case& c : cases) {
        const ItemSlots slots = decode_inventory_text(c.line, items(), 1);
        ASSERT_TRUE(slots[0]) << c.line;
        EXPECT_EQ(slots[0]->uses, c.uses) << c.line;
    }
}

TEST(InventoryText, RoundTrip) {
    const ItemSlots slots = slots_with(30, {{0, stack(PEDRA, 12, 50)},
                                            {1, stack(PEDRA, 50, 1)},
                                            {7, stack(PICARETA, 1, 80, 17)},
                                            {29, stack(PEDRA, 3, 100, 4)}});
    // Covers stacks at both ends of a 30-slot list and stacks with and without uses.
    EXPECT_EQ(decode_inventory_text(encode_inventory_text(slots, items()), items(), 30), slots);

    // A tool stored with 0 uses comes back repaired.
    const ItemSlots worn = slots_with(2, {{1, stack(PICARETA, 1, 60, 0)}});
    EXPECT_EQ(decode_inventory_text(encode_inventory_text(worn, items()), items(), 2),
              slots_with(2, {{1, stack(PICARETA, 1, 60, 110)}}));
}

TEST(InventoryText, UnknownItemIdsAreTheLinesSkippedForTheirIdAlone) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string_view> unknown;
    };
    // Only lines of four or five fields count as item lines. Their second field is reported
    // whenever it is not a known id, even if the slot or numbers are also invalid.
    const Case cases[] = {
        {"every id known", "0 pedra 1 50\n1 picareta 1 80 17\n", {}},
        {"ids compare with letter case", "0 Pedra 1 50\n", {"Pedra"}},
        {"repeats kept in line order",
         "0 ouro 1 50\n1 pedra 1 50\n2 diamante 1 9 4\r\n3 ouro 2 50",
         {"ouro", "diamante", "ouro"}},
        {"a line of another length is no item line", "ouro\n0 ouro 1\n0 ouro 1 50 1 1\n", {}},
        {"a bad number does not hide the id", "-1 ouro 1 300\n", {"ouro"}},
    };
    for (const Case& c : cases) EXPECT_EQ(unknown_item_ids(c.text, items()), c.unknown) << c.name;
}

}  // namespace
}  // namespace ilvo
