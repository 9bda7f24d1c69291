/*
 * Tests the world item store. insert_world_item writes a row with its creation time, and
 * load_world_items reads every row back in insertion order. update_world_item_qty and
 * delete_world_item change one row by id. The loader narrows wide stored values to the sizes of
 * StoredItem's fields.
 */
#include "db/world_items.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

using WorldItems = test::DatabaseTest;

// As for pieces, a failed load is recorded but an empty vector is returned, so the size checks
// report it.
std::vector<StoredItem> must_load(Database& db) {
    Result<std::vector<StoredItem>> items = load_world_items(db);
    EXPECT_TRUE(items.ok()) << items.error();
    return items.ok() ? *items : std::vector<StoredItem>{};
}

TEST_F(WorldItems, InsertedItemsLoadWithOrWithoutPlotOwner) {
    // Fields are item, qty, quality, x, y, z, plot owner and dur; the stone has no plot owner and
    // the shovel belongs to plot owner 9.
    const WorldItemValues public_stone{"pedra", 12, 55, 100.25f, 0.5f, -300.75f, std::nullopt, 0};
    const WorldItemValues kept_shovel{"pa", 1, 70, 3.0f, 0.0f, 47.5f, 9, 38};
    Result<std::int64_t> stone_id = insert_world_item(db(), public_stone, 777);
    Result<std::int64_t> shovel_id = insert_world_item(db(), kept_shovel, 778);
    ASSERT_TRUE(stone_id.ok()) << stone_id.error();
    ASSERT_TRUE(shovel_id.ok()) << shovel_id.error();
    // A missing plot owner is stored as SQL NULL, not as zero.
    EXPECT_EQ(
        test::query_text(db(), "SELECT typeof(plot_owner) FROM world_items WHERE id = " + std::to_string(*stone_id)),
        "null");
    // created comes from the last argument of insert_world_item.
    EXPECT_EQ(test::query_integer(db(), "SELECT created FROM world_items WHERE item = 'pa'"), 778);

    const std::vector<StoredItem> items = must_load(db());
    ASSERT_EQ(items.size(), 2u);
    const StoredItem& stone = items[0];
    EXPECT_EQ(stone.id, *stone_id);
    EXPECT_EQ(stone.item, "pedra");
    EXPECT_EQ(stone.qty, 12u);
    EXPECT_EQ(stone.quality, 55);
    EXPECT_EQ(stone.x, 100.25f);
    EXPECT_EQ(stone.y, 0.5f);
    EXPECT_EQ(stone.z, -300.75f);
    EXPECT_FALSE(stone.plot_owner.has_value());
    EXPECT_EQ(stone.dur, 0);
    const StoredItem& shovel = items[1];
    EXPECT_EQ(shovel.id, *shovel_id);
    EXPECT_EQ(shovel.plot_owner, 9);
    EXPECT_EQ(shovel.dur, 38);
}

TEST_F(WorldItems, QuantityUpdateAndDeleteTouchOnlyTheirRow) {
    const std::int64_t a =
        *insert_world_item(db(), {"pedra", 5, 50, 0.0f, 0.0f, 0.0f, std::nullopt, 0}, test::TEST_NOW);
    const std::int64_t b =
        *insert_world_item(db(), {"argila", 7, 50, 1.0f, 0.0f, 1.0f, std::nullopt, 0}, test::TEST_NOW);
    // The largest 32-bit quantity, 4294967295, must round-trip unchanged and leave b's 7 alone.
    ASSERT_TRUE(update_world_item_qty(db(), a, 4294967295u).ok());
    std::vector<StoredItem> items = must_load(db());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].qty, 4294967295u);
    EXPECT_EQ(items[1].qty, 7u);

    ASSERT_TRUE(delete_world_item(db(), a).ok());
    ASSERT_TRUE(delete_world_item(db(), a).ok()) << "a row already gone is no error";
    items = must_load(db());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, b);
}

TEST_F(WorldItems, WideQuantitiesKeepTheirLowBits) {
    test::execute(db(),
                  "INSERT INTO world_items (item, qty, quality, x, y, z, created, dur) "
                  "VALUES ('pedra', 4294967301, 256, 0, 0, 0, 0, 65537)");
    const std::vector<StoredItem> items = must_load(db());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].qty, 5u);
    EXPECT_EQ(items[0].quality, 0);
    EXPECT_EQ(items[0].dur, 1);
}

}  // namespace
}  // namespace ilvo
