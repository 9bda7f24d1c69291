/*
 * Checks the field groups that messages are built from: inventory slot lists, poses, appearances,
 * item-count lists and skill indices. Each writer appends to a Message, and each reader takes a
 * MessageCursor and returns an empty optional on short input. The slot and pose readers are shown
 * to leave the cursor where it started when they fail. Slot and item-count lists start with a
 * count byte, so their writers clip longer lists to 255 entries.
 */
#include "protocol/groups.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ilvo {
namespace {

// The arguments come in wire order (item, quantity, quality, uses), which differs from the order
// of the fields in ItemStack.
ItemStack stack(std::uint16_t item, std::uint32_t qty, std::uint8_t quality, std::uint16_t uses) {
    return ItemStack{.item = item, .qty = qty, .uses = uses, .quality = quality};
}

TEST(InventorySlots, EmptyAndOccupiedSlotsHaveTheirLayout) {
    const ItemSlots slots{std::nullopt, stack(7, 3, 50, 0), std::nullopt};
    Message m;
    write_inventory_slots(m, slots);
    // Count 3, then the slots. An empty slot is the item index 0xFFFF alone. An occupied one is a
    // 16-bit item, a 32-bit quantity, a quality byte and 16-bit uses, nine bytes in all.
    EXPECT_EQ(m, (Message{0x03, 0xFF, 0xFF, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0xFF, 0xFF}));
    MessageCursor c(m);
    EXPECT_EQ(read_inventory_slots(c), slots);
    EXPECT_EQ(c.remaining(), 0u);
}

TEST(InventorySlots, RoundTripOfAFullInventory) {
    ItemSlots slots(PLAYER_INVENTORY_SLOTS);
    for (std::size_t i = 0; i < slots.size(); i += 2) {
        slots[i] = stack(static_cast<std::uint16_t>(i * 1000), 0xFFFFFFFFu - static_cast<std::uint32_t>(i),
                         static_cast<std::uint8_t>(i + 1), static_cast<std::uint16_t>(65535 - i));
    }
    Message m;
    write_inventory_slots(m, slots);
    // Even slots are filled and odd ones left empty, so 15 occupied slots of 9 bytes and 15 empty
    // ones of 2 follow the count byte. This also pins PLAYER_INVENTORY_SLOTS at 30.
    EXPECT_EQ(m.size(), 1u + 15u * 9u + 15u * 2u);
    MessageCursor c(m);
    EXPECT_EQ(read_inventory_slots(c), slots);
}

TEST(InventorySlots, ReadingFailsAsSoonAsASlotIsIncomplete) {
    struct Case {
        const char* what;
        Message bytes;
    };
    const Case cases[] = {
        {"no count byte", {}},
        {"count 1 and nothing", {1}},
        {"half an item index", {1, 0xFF}},
        {"an occupied slot without its uses", {1, 7, 0, 3, 0, 0, 0, 50, 0}},
        {"the second of two slots missing", {2, 0xFF, 0xFF}},
    };
    // A failed read must rewind to the start, so the caller sees that nothing was consumed.
    for (const Case& c : cases) {
        MessageCursor cursor(c.bytes);
        EXPECT_FALSE(read_inventory_slots(cursor)) << c.what;
        EXPECT_EQ(cursor.position(), 0u) << c.what;
    }
    // A count of 0 reads as an empty list and consumes only the count byte, leaving the trailing
    // 0xAA unread.
    const Message zero{0, 0xAA};
    MessageCursor cursor(zero);
    EXPECT_EQ(read_inventory_slots(cursor), ItemSlots{});
    EXPECT_EQ(cursor.position(), 1u);
}

TEST(InventorySlots, TheCountNeverUndercountsTheSlotsWritten) {
    // A list longer than a count byte can say sends its first 255 slots.
    const ItemSlots slots(300, stack(1, 1, 1, 0));
    Message m;
    write_inventory_slots(m, slots);
    EXPECT_EQ(m[0], 255);
    // 255 slots of 9 bytes follow the clipped count; the other 45 are not written at all.
    EXPECT_EQ(m.size(), 1u + 255u * 9u);
    MessageCursor c(m);
    const std::optional<ItemSlots> read = read_inventory_slots(c);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 255u);
    EXPECT_EQ(c.remaining(), 0u);
}

// An item index of 0xFFFF is written as an empty slot, so that stack's quantity, quality and uses
// are lost.
TEST(InventorySlots, AnItemIndexThatMeansEmptyIsWrittenEmpty) {
    // Written as occupied it would make the reader take its quantity for the next slot.
    const ItemSlots slots{stack(0xFFFF, 5, 10, 0), stack(2, 1, 50, 0)};
    Message m;
    write_inventory_slots(m, slots);
    MessageCursor c(m);
    EXPECT_EQ(read_inventory_slots(c), (ItemSlots{std::nullopt, stack(2, 1, 50, 0)}));
    EXPECT_EQ(c.remaining(), 0u);
}

TEST(Groups, PoseIsFourFloatsInMoveStateOrder) {
    const MoveState pose{1.5f, -2.0f, 100.25f, -3.7f};
    Message m;
    write_pose(m, pose);
    EXPECT_EQ(
        m, (Message{0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x80, 0xC8, 0x42, 0xCD, 0xCC, 0x6C, 0xC0}));
    MessageCursor c(m);
    EXPECT_EQ(read_pose(c), pose);
    // One byte short is enough to fail the read, and the cursor goes back to 0.
    const Message short_pose(m.begin(), m.end() - 1);
    MessageCursor s(short_pose);
    EXPECT_FALSE(read_pose(s));
    EXPECT_EQ(s.position(), 0u);
}

TEST(Groups, AppearanceIsEightBytesInOrder) {
    const Appearance look{1, 9, {228, 228, 222}, {40, 55, 85}};
    Message m;
    write_appearance(m, look);
    EXPECT_EQ(m, (Message{1, 9, 228, 228, 222, 40, 55, 85}));
    MessageCursor c(m);
    EXPECT_EQ(read_appearance(c), look);
    const Message seven(m.begin(), m.end() - 1);
    MessageCursor s(seven);
    EXPECT_FALSE(read_appearance(s));
}

TEST(Groups, ItemCountListsAreCountedPairs) {
    const std::vector<ItemCount> counts{{3, 12}, {0x0102, 0x01020304}};
    Message m;
    write_item_counts(m, counts);
    EXPECT_EQ(m, (Message{2, 3, 0, 12, 0, 0, 0, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01}));
    MessageCursor c(m);
    EXPECT_EQ(read_item_counts(c), counts);
    const Message cut(m.begin(), m.end() - 2);
    MessageCursor s(cut);
    EXPECT_FALSE(read_item_counts(s));

    const std::vector<ItemCount> many(256, ItemCount{1, 1});
    Message long_list;
    write_item_counts(long_list, many);
    // The 256 entries clip to 255, each a 16-bit item and a 32-bit count, six bytes apiece.
    EXPECT_EQ(long_list[0], 255);
    EXPECT_EQ(long_list.size(), 1u + 255u * 6u);
}

TEST(Groups, SkillIndexWithNone) {
    Message m;
    write_skill_index(m, SkillId::carpintaria);
    write_skill_index(m, std::nullopt);
    EXPECT_EQ(m, (Message{3, 255}));
    struct Case {
        std::uint8_t byte;
        std::optional<SkillId> skill;
    };
    // Bytes 0 to 3 name skills. Any other byte, not just the 255 the writer uses, reads as no
    // skill.
    const Case cases[] = {{0, SkillId::coleta}, {1, SkillId::olaria}, {3, SkillId::carpintaria},
                          {4, std::nullopt},    {254, std::nullopt},  {255, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(skill_from_byte(c.byte), c.skill) << int(c.byte);
    }
}

}  // namespace
}  // namespace ilvo
