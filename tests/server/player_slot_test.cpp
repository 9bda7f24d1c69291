/*
 * Checks how a player slot is made, how the empty table of slots starts, how the lowest free slot
 * is found under a limit, and how a slot becomes a save row. A row is made only for a slot that
 * has both an occupant and an account, and each part of the player is written in a stored text
 * form. collect_account_rows gathers those rows across the whole table. The helpers supply a
 * two-item table and a logged-in slot with account 42, which the save-row tests start from.
 */
#include "server/player_slot.h"

#include <gtest/gtest.h>

#include <numbers>

#include "server/server_config.h"

namespace ilvo {
namespace {

ItemTable stone_and_clay() {
    ItemTable items;
    // Index 1 is argila, so a stack holding item 1 is saved under the id "argila"; by_id has to
    // agree with the order of items.
    items.items = {ItemDef{"pedra", "Pedra", 50, 0}, ItemDef{"argila", "Argila", 50, 0}};
    items.by_id = {{"pedra", 0}, {"argila", 1}};
    return items;
}

constexpr Appearance LOOK{1, 4, {35, 35, 38}, {114, 114, 116}};

TEST(NewPlayerSlot, StartsAtTheSpawnWithNothing) {
    const MoveState spawn{12.5f, 3.2f, -40.0f, 1.5f};
    // Slot index 7 and occupant 99 are kept apart, so each check can tell which one the slot
    // reports.
    const PlayerSlot slot = new_player_slot(7, Occupant::human(99), spawn, LOOK);
    EXPECT_EQ(slot.occupant, Occupant::human(99));
    EXPECT_TRUE(slot.occupied());
    EXPECT_FALSE(slot.account.has_value());
    EXPECT_EQ(slot.pose, spawn);
    EXPECT_EQ(slot.last_command, InputCommand{});
    EXPECT_EQ(slot.skills, SkillSet{});
    EXPECT_EQ(slot.inventory, ItemSlots(PLAYER_INVENTORY_SLOTS));
    EXPECT_FALSE(slot.wander.has_value());
    EXPECT_EQ(slot.appearance, LOOK);
    EXPECT_EQ(slot.index, 7);
}

TEST(Players, StartAsEmptySlotsWithEmptyNames) {
    const Players players = empty_players();
    ASSERT_EQ(players.slots.size(), MAX_PLAYER_SLOTS);
    ASSERT_EQ(players.names.size(), MAX_PLAYER_SLOTS);
    for (std::size_t i = 0; i < players.slots.size(); ++i) {
        EXPECT_FALSE(players.slots[i].occupied()) << i;
        // Each empty slot already knows its own position, so a slot filled later keeps the index
        // the table gave it.
        EXPECT_EQ(players.slots[i].index, i);
        EXPECT_EQ(players.names[i], "") << i;
    }
    EXPECT_TRUE(players.logged_in.empty());
}

TEST(Players, TheLowestEmptySlotIsLookedForBelowTheLimit) {
    Players players = empty_players();
    // Slots 0 and 2 are filled, so with a limit of 3 the search returns 1. Once slot 1 is filled
    // too, the range 0..2 is full and the result is nullopt, even though slot 3 is free.
    EXPECT_EQ(lowest_empty_slot(players, 3), 0);
    players.slots[0] = new_player_slot(0, Occupant::bot(), {}, {});
    players.slots[2] = new_player_slot(2, Occupant::bot(), {}, {});
    EXPECT_EQ(lowest_empty_slot(players, 3), 1);
    players.slots[1] = new_player_slot(1, Occupant::bot(), {}, {});
    EXPECT_EQ(lowest_empty_slot(players, 3), std::nullopt) << "slot 3 is free but beyond the limit";
    EXPECT_EQ(lowest_empty_slot(players, 1000), 3) << "a limit beyond the table stops at its end";
}

// A logged-in player standing at eye height 3.7, 2 m above the ground.
PlayerSlot logged_in_player() {
    PlayerSlot slot = new_player_slot(3, Occupant::human(5), MoveState{10.0f, 3.7f, -20.0f, 2.0f}, LOOK);
    // Giving the slot an account is what makes it "logged in" for account_save_row; the occupant
    // alone is not enough.
    slot.account = 42;
    return slot;
}

TEST(AccountSaveRow, IsMadeOnlyForSlotsWithAnAccount) {
    const ItemTable items = stone_and_clay();
    PlayerSlot bot = new_player_slot(0, Occupant::bot(), {}, LOOK);
    bot.wander = first_wander_state(0, {});
    EXPECT_FALSE(account_save_row(bot, items).has_value()) << "nothing of a bot is ever saved";
    EXPECT_FALSE(account_save_row(new_player_slot(1, Occupant::human(5), {}, LOOK), items).has_value())
        << "a human still logging in";
    PlayerSlot left = logged_in_player();
    // The account stays set and only the occupant is cleared, so a row also needs an occupant.
    left.occupant = Occupant{};
    EXPECT_FALSE(account_save_row(left, items).has_value()) << "an emptied slot";
}

TEST(AccountSaveRow, HoldsTheStoredFormsOfThePlayer) {
    const ItemTable items = stone_and_clay();
    PlayerSlot slot = logged_in_player();
    // This is saved as "0 argila 4 60": the inventory slot, the item id found through the table,
    // the quantity and the quality. The 0 uses do not appear in the line.
    slot.inventory[0] = ItemStack{.item = 1, .qty = 4, .uses = 0, .quality = 60};
    slot.skills.checked = 1700000000;
    slot.skills.training = SkillId::olaria;
    // Progress is given as time, then two values, but the saved line orders it as "olaria 12.5 30
    // 1699990000", with the time last. Because the skill being trained is olaria, it also becomes
    // offline_skill.
    slot.skills.skills[1] = SkillProgress{1699990000, 12.5f, 30.0f};
    // A yaw of 32768 out of a full turn of 65536 saves as π radians.
    slot.last_command.yaw = 32768;

    const std::optional<AccountSaveRow> row = account_save_row(slot, items);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->inventory, "0 argila 4 60\n");
    EXPECT_EQ(row->skills, "checked 1700000000\nolaria 12.5 30 1699990000\n");
    EXPECT_EQ(row->offline_skill, "olaria");
    EXPECT_EQ(row->id, 42);
    EXPECT_EQ(row->x, 10.0f);
    EXPECT_FLOAT_EQ(row->y, 2.0f) << "the feet, 1.7 m below the eyes";
    EXPECT_EQ(row->z, -20.0f);
    EXPECT_FLOAT_EQ(row->yaw, std::numbers::pi_v<float>) << "half a turn";
}

TEST(AccountSaveRow, SkillsNeverUsedAreOnlyTheirCheckedLine) {
    PlayerSlot slot = logged_in_player();
    slot.skills.checked = 123;
    const std::optional<AccountSaveRow> row = account_save_row(slot, stone_and_clay());
    ASSERT_TRUE(row.has_value());
    // Skills with no progress write no line of their own, no skill in training gives no offline
    // skill, and an empty inventory saves as an empty string.
    EXPECT_EQ(row->skills, "checked 123\n");
    EXPECT_EQ(row->offline_skill, std::nullopt);
    EXPECT_EQ(row->inventory, "");
}

TEST(CollectAccountRows, TakesEverySlotWithAnAccountInSlotOrder) {
    Players players = empty_players();
    const auto human = [](std::uint16_t index, std::int64_t account) {
        PlayerSlot slot = new_player_slot(index, Occupant::human(index), {}, LOOK);
        slot.account = account;
        return slot;
    };
    // The slot at 9 has account 100 and the one at 2 has 300. Rows come out in slot order, so 300
    // comes first. The bot at 0 and the human at 4 without an account give no row.
    players.slots[9] = human(9, 100);
    players.slots[2] = human(2, 300);
    players.slots[0] = new_player_slot(0, Occupant::bot(), {}, LOOK);
    players.slots[4] = new_player_slot(4, Occupant::human(4), {}, LOOK);  // not logged in yet

    const std::vector<AccountSaveRow> rows = collect_account_rows(players, stone_and_clay());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 300);
    EXPECT_EQ(rows[1].id, 100);
}

}  // namespace
}  // namespace ilvo
