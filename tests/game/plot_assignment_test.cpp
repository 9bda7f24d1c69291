// Handing out and giving back plot slots, and the items that move with a
// player from plot to plot.

#include "game/plot_assignment.h"
#include "../support/world_files.h"
#include "../support/world_test.h"
#include "db/world_items.h"
#include "game/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

// Draws 0.8597941, 0.3943013, 0.4805878 in this order.
constexpr std::uint64_t GOLDEN_STATE = 0x9E3779B97F4A7C15;
// Its first draw is 0.
constexpr std::uint64_t ZERO_DRAW_STATE = 1;

// Fixture for plot assignment and release, working on the world that test::WorldTest provides
// through world().
class PlotAssignment : public test::WorldTest {
protected:
    // Fills every slot except free_plot with a bot whose number equals the plot index. free_plot
    // itself is left as it was, so a caller that needs it vacant must set it.
    void take_all_but(std::uint16_t free_plot) {
        for (std::uint16_t plot = 0; plot < PLOT_SLOT_COUNT; ++plot) {
            if (plot != free_plot) world().plot_slots[plot] = PlotSlot::for_bot(plot);
        }
    }
};

TEST_F(PlotAssignment, FixedRandomStateChoosesAmongTheVacantSlots) {
    world().rng = GOLDEN_STATE;
    // 216 × 0.8597941 = 185.7; 215 × 0.3943013 = 84.8; 214 × 0.4805878 = 102.8,
    // the 103rd vacant slot being plot 103 once plot 84 is taken.
    const std::int64_t accounts[] = {1, 2, 3};
    const std::uint16_t plots[] = {185, 84, 103};
    // Each assignment sees the slots taken by the ones before it, so the expected plots hold only
    // in this order.
    for (int i = 0; i < 3; ++i) {
        const std::optional<PlotChange> change = assign_plot(world(), PlotSlot::player(accounts[i]));
        ASSERT_TRUE(change);
        EXPECT_EQ(change->plot, plots[i]);
        // Accounts 1 to 3 have nothing stored, so no item ids come back.
        EXPECT_TRUE(change->items.empty());
        EXPECT_EQ(world().plot_slots[plots[i]], PlotSlot::player(accounts[i]));
    }
    // The bot uses the next draw. Its plot is not pinned here, only that the chosen slot now names
    // the bot.
    const std::optional<PlotChange> bot = assign_plot(world(), PlotSlot::for_bot(9));
    ASSERT_TRUE(bot);
    EXPECT_EQ(world().plot_slots[bot->plot], PlotSlot::for_bot(9));
}

TEST_F(PlotAssignment, TheOnlyVacantSlotIsChosenWhateverTheDraw) {
    for (const std::uint64_t state : {ZERO_DRAW_STATE, GOLDEN_STATE}) {
        take_all_but(57);
        // This reset is needed because the loop reuses the world. After the first pass player 5
        // holds slot 57, and assign_plot would then return the held slot without a draw, which
        // breaks the check that the state moved.
        world().plot_slots[57] = PlotSlot{};
        world().rng = state;
        const std::optional<PlotChange> change = assign_plot(world(), PlotSlot::player(5));
        ASSERT_TRUE(change);
        EXPECT_EQ(change->plot, 57);
        // A draw is still spent with one candidate: 1 × any draw in [0, 1) rounds down to index 0.
        EXPECT_NE(world().rng, state);
    }
}

TEST_F(PlotAssignment, HeldSlotComesBackWithoutADraw) {
    world().plot_slots[30] = PlotSlot::player(5);
    // This stored item stays stored, because getting a held slot back neither draws nor brings
    // items out.
    world().stored_plot_items[5].push_back(StoredPlotItem{77, 1, 0, 0, 50, {}});
    world().rng = GOLDEN_STATE;
    const std::optional<PlotChange> change = assign_plot(world(), PlotSlot::player(5));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->plot, 30);
    EXPECT_TRUE(change->items.empty());
    EXPECT_EQ(world().rng, GOLDEN_STATE);
    EXPECT_EQ(world().stored_plot_items.at(5).size(), 1u);
}

TEST_F(PlotAssignment, NoVacantSlotGivesNothingAndKeepsTheState) {
    // take_all_but leaves slot 0 untouched, so the next line fills it too.
    take_all_but(0);
    world().plot_slots[0] = PlotSlot::for_bot(0);
    world().rng = GOLDEN_STATE;
    // With no candidate, assign_plot returns nothing before drawing, so the state is unchanged.
    EXPECT_EQ(assign_plot(world(), PlotSlot::player(5)), std::nullopt);
    EXPECT_EQ(world().rng, GOLDEN_STATE);
}

TEST_F(PlotAssignment, StoredItemsComeBackAtTheNewCornerInStoredOrder) {
    world().stored_plot_items[42] = {
        StoredPlotItem{12, 3, 1, 0, 60, {5.0f, 0.2f, 7.0f}},
        StoredPlotItem{4, 1, 2, 0, 20, {0.0f, 0.0f, 0.0f}},
        StoredPlotItem{8, 9, 0, 0, 90, {39.5f, 3.0f, 1.25f}},
    };
    // The first draw is 0, which picks the first vacant slot, plot 0.
    world().rng = ZERO_DRAW_STATE;
    const std::optional<PlotChange> change = assign_plot(world(), PlotSlot::player(42));
    ASSERT_TRUE(change);
    ASSERT_EQ(change->plot, 0);
    // The ids follow the stored order (12, 4, 8), not id order.
    EXPECT_THAT(change->items, ElementsAre(12u, 4u, 8u));
    // The account's entry is erased outright, not left as an empty list.
    EXPECT_EQ(world().stored_plot_items.count(42), 0u);

    const WorldItem& first = world().ground_items.at(12);
    EXPECT_EQ(first.owner, 42);
    EXPECT_EQ(first.qty, 3u);
    EXPECT_EQ(first.item, 1);
    EXPECT_EQ(first.quality, 60);
    // Position is the plot corner plus the stored local offset. -370 + 5 = -365 on x and -370 + 7
    // = -363 on z, while y keeps the local 0.2 as it is.
    EXPECT_EQ(first.position.x, -365.0f);
    EXPECT_EQ(first.position.y, 0.2f);
    EXPECT_EQ(first.position.z, -363.0f);
    EXPECT_EQ(first.local.x, 5.0f);
    // The same corner works for the third item: -370 + 39.5 = -330.5.
    EXPECT_EQ(world().ground_items.at(8).position.x, -330.5f);
}

TEST_F(PlotAssignment, BotsAndPlayersWithoutItemsGetNoIds) {
    // Item 3 has no owner, so it is not counted as the player's.
    world().ground_items.emplace(3, WorldItem{std::nullopt, {}, 3, 1, 0, 0, 50, {}});
    const std::optional<PlotChange> player = assign_plot(world(), PlotSlot::player(5));
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->items.empty());
    const std::optional<PlotChange> bot = assign_plot(world(), PlotSlot::for_bot(5));
    ASSERT_TRUE(bot);
    // A bot numbered like the account is still a different occupant and gets its own slot.
    EXPECT_NE(bot->plot, player->plot);
    EXPECT_TRUE(bot->items.empty());
}

TEST_F(PlotAssignment, ReleaseStoresThePlotsItemsAfterThoseAlreadyStored) {
    world().rng = ZERO_DRAW_STATE;
    ASSERT_TRUE(assign_plot(world(), PlotSlot::player(42)));
    const Vec3 on_plot{-360.0f, 1.0f, -350.0f};
    // on_plot is plot 0's corner (-370, -370) plus item 20's local offset (10, 20). All four items
    // share this position, so only the owner field tells them apart.
    world().ground_items.emplace(20, WorldItem{42, {10.0f, 1.0f, 20.0f}, 20, 2, 1, 0, 70, on_plot});
    world().ground_items.emplace(21, WorldItem{std::nullopt, on_plot, 21, 1, 1, 0, 70, on_plot});
    world().ground_items.emplace(22, WorldItem{43, {1.0f, 0.0f, 1.0f}, 22, 1, 1, 0, 70, on_plot});
    world().ground_items.emplace(25, WorldItem{42, {3.0f, 0.5f, 4.0f}, 25, 6, 2, 0, 30, on_plot});
    // Stored while another copy of the account held a plot: kept ahead of the released ones.
    world().stored_plot_items[42] = {StoredPlotItem{7, 1, 0, 0, 10, {1.0f, 0.0f, 1.0f}}};

    const std::optional<PlotChange> released = release_plot(world(), PlotSlot::player(42));
    ASSERT_TRUE(released);
    EXPECT_EQ(released->plot, 0);
    // Only the items owned by account 42 are taken from the ground. The public item and the one
    // owned by account 43 stay even though they sit on the plot.
    EXPECT_THAT(released->items, ElementsAre(20u, 25u));
    EXPECT_EQ(world().plot_slots[0].kind, PlotSlotKind::vacant);
    EXPECT_EQ(world().ground_items.size(), 2u);  // the public item and the other owner's

    const std::vector<StoredPlotItem>& stored = world().stored_plot_items.at(42);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].id, 7);
    EXPECT_EQ(stored[1].id, 20);
    // What is stored is the local offset, not the world position.
    EXPECT_EQ(stored[1].local.z, 20.0f);
    EXPECT_EQ(stored[2].id, 25);
    EXPECT_EQ(stored[2].qty, 6u);

    world().rng = ZERO_DRAW_STATE;
    // The same zero draw lands on plot 0 again, and all three stored items come out in stored
    // order.
    const std::optional<PlotChange> again = assign_plot(world(), PlotSlot::player(42));
    ASSERT_TRUE(again);
    EXPECT_THAT(again->items, ElementsAre(7u, 20u, 25u));
}

TEST_F(PlotAssignment, ReleasingWithoutASlotChangesNothing) {
    world().plot_slots[4] = PlotSlot::player(5);
    world().ground_items.emplace(1, WorldItem{6, {}, 1, 1, 0, 0, 50, {}});
    // Account 6 holds no slot, so its ground item stays. Bot 5 does not match player 5's slot.
    EXPECT_EQ(release_plot(world(), PlotSlot::player(6)), std::nullopt);
    EXPECT_EQ(release_plot(world(), PlotSlot::for_bot(5)), std::nullopt);
    EXPECT_EQ(world().plot_slots[4], PlotSlot::player(5));
    EXPECT_EQ(world().ground_items.size(), 1u);
    // A refused release does not even create an empty stored entry.
    EXPECT_TRUE(world().stored_plot_items.empty());
}

TEST_F(PlotAssignment, ReleasingABotFreesItsSlot) {
    world().plot_slots[9] = PlotSlot::for_bot(2);
    const std::optional<PlotChange> released = release_plot(world(), PlotSlot::for_bot(2));
    ASSERT_TRUE(released);
    EXPECT_EQ(released->plot, 9);
    EXPECT_TRUE(released->items.empty());
    EXPECT_EQ(world().plot_slots[9].kind, PlotSlotKind::vacant);
    // A bot has no items, so releasing it stores nothing.
    EXPECT_TRUE(world().stored_plot_items.empty());
}

// From the database row to a plot at each visit, the plot-local position kept.
TEST(PlotItems, FollowThePlayerFromPlotToPlot) {
    test::TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    {
        Database db = test::open_test_database(path);
        // The row comes back below as quantity 4, quality 55, local offset (12.5, 0.75, 30) and
        // owner 42, under item id 1.
        ASSERT_TRUE(insert_world_item(db, {"pedra", 4, 55, 12.5f, 0.75f, 30.0f, 42, 0}, 1).ok());
    }
    Result<World> world = test::load_test_world(path);
    ASSERT_TRUE(world.ok()) << world.error();

    world->rng = ZERO_DRAW_STATE;
    const std::optional<PlotChange> first = assign_plot(*world, PlotSlot::player(42));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->plot, 0);
    ASSERT_THAT(first->items, ElementsAre(1u));
    // Plot 0's corner plus the row's offset: -370 + 12.5 = -357.5 and -370 + 30 = -340.
    EXPECT_EQ(world->ground_items.at(1).position.x, -357.5f);
    EXPECT_EQ(world->ground_items.at(1).position.z, -340.0f);

    ASSERT_TRUE(release_plot(*world, PlotSlot::player(42)));
    // Release takes the item off the ground and into storage.
    EXPECT_TRUE(world->ground_items.empty());
    world->rng = GOLDEN_STATE;
    const std::optional<PlotChange> second = assign_plot(*world, PlotSlot::player(42));
    ASSERT_TRUE(second);
    // The first golden draw picks plot 185, as in the first fixture test, since every slot is
    // vacant again.
    ASSERT_EQ(second->plot, 185);
    const PlotCorner corner = world->plot_corners[185];
    const WorldItem& item = world->ground_items.at(1);
    EXPECT_EQ(item.position.x, corner.x + 12.5f);
    EXPECT_EQ(item.position.y, 0.75f);
    EXPECT_EQ(item.position.z, corner.z + 30.0f);
    EXPECT_EQ(item.local.x, 12.5f);
    EXPECT_EQ(item.qty, 4u);
    EXPECT_EQ(item.quality, 55);
}

}  // namespace
}  // namespace ilvo
