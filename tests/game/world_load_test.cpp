// Loading the world from a database file: the count lines, node amounts
// restored and saved, ground items split between the ground and the plots of
// absent owners, and the failures that stop the server's start.

#include "../support/temp_dir.h"
#include "../support/world_files.h"
#include "db/resource_nodes.h"
#include "db/world_items.h"
#include "game/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The debris heap at radius 2 and size 1 has capacity 14. The tree carries 1 in its last field,
// which the load copies into the node's danger.
const std::vector<NodeSpot> SPOTS = {
    NodeSpot{-100.0f, 40.0f, 2.0f, 1.0f, NodeKind::debris_heap, 0},
    NodeSpot{200.0f, 10.0f, 3.0f, 1.0f, NodeKind::clay_deposit, 0},
    NodeSpot{700.0f, 0.0f, 1.0f, 1.0f, NodeKind::tree, 1},
};

// Each test gets its own temporary directory, so server.db starts absent unless a test writes it
// first.
class WorldLoad : public ::testing::Test {
protected:
    std::string db_path() const { return (dir_.path() / "server.db").string(); }

    test::TempDir dir_;
};

// Loading from a path with no file succeeds and produces an empty world.
TEST_F(WorldLoad, FreshDatabase) {
    ConsoleCapture capture;
    const std::filesystem::path data = test::shipped_data_dir();
    // The arguments are the database path, the item catalogue, the node spots, the data directory
    // holding the other catalogues, and the time used for regrowth.
    Result<World> world = load_world(db_path(), test::items_of(data), SPOTS, data, test::TEST_NOW);
    ASSERT_TRUE(world.ok()) << world.error();

    // The out stream gets exactly three summary lines, and the node count matches the three SPOTS.
    EXPECT_THAT(capture.texts(Stream::out),
                ElementsAre("[build] 28 piece types, 0 pieces on 0 plots, 0 chests", "[prod] 10 recipes, 0 machines",
                            "[game] 12 item types, 3 resource nodes, 216 plot slots, 0 items on public ground, "
                            "0 stored on plots"));
    EXPECT_TRUE(capture.texts(Stream::err).empty());

    ASSERT_EQ(world->nodes.size(), 3u);
    // With no stored rows, each node starts at its own capacity.
    for (const ResourceNode& node : world->nodes) EXPECT_EQ(node.amount, node.capacity);
    EXPECT_EQ(world->nodes[0].capacity, 14.0f);
    EXPECT_EQ(world->nodes[2].danger, 1);
    EXPECT_TRUE(world->ground_items.empty());
    EXPECT_TRUE(world->stored_plot_items.empty());
    for (const PlotSlot& slot : world->plot_slots) EXPECT_EQ(slot.kind, PlotSlotKind::vacant);
    EXPECT_EQ(world->plot_corners[96], (PlotCorner{80.0f, -70.0f}));
    // The seed is odd, so the xorshift state is never 0.
    EXPECT_EQ(world->rng & 1u, 1u);
}

TEST_F(WorldLoad, DatabaseThatCannotBeOpened) {
    // A plain file stands where the database's parent directory should be, so the open must fail.
    const std::string blocker = dir_.write("not-a-dir", "a file where a directory should be");
    const std::string path = blocker + "/server.db";
    Result<World> world = test::load_test_world(path, SPOTS);
    ASSERT_FALSE(world.ok());
    // Only the prefix is checked; the rest of the text comes from the database.
    EXPECT_THAT(world.error(), StartsWith("open " + path + ": "));
}

// The data directory holds only items.toml, and the error begins with the path of pieces.toml in
// that directory.
TEST_F(WorldLoad, CatalogueErrorsStopTheLoad) {
    const std::string data = (dir_.path() / "data").string();
    dir_.write("data/items.toml", "[[item]]\nid = \"pedra\"\nname = \"Pedra\"\nstack = 20\n");
    Result<World> world = test::load_test_world(db_path(), SPOTS, data);
    ASSERT_FALSE(world.ok());
    EXPECT_THAT(world.error(), StartsWith((dir_.path() / "data" / "pieces.toml").string()));
}

// A row that cannot be read, in any table the load reads, stops the start
// with the database's own text and nothing around it.
TEST_F(WorldLoad, UnreadableRowsStopTheLoadWithTheDatabasesText) {
    // Each case puts one value of the wrong column type into one table. The expected error is the
    // whole text, with no path or table prefix.
    const struct {
        const char* table;
        const char* insert;
        const char* error;
    } cases[] = {
        {"resource_nodes", "INSERT INTO resource_nodes VALUES (0, 'lots', 1)",
         "column amount (index 1) holds TEXT where REAL is expected"},
        {"world_items",
         "INSERT INTO world_items (item, qty, quality, x, y, z, created) VALUES ('pedra', 'many', 50, 0, 0, 0, 1)",
         "column qty (index 2) holds TEXT where INTEGER is expected"},
        {"plot_pieces",
         "INSERT INTO plot_pieces (account, kind, ax, az, level, rot, quality, hp, created) "
         "VALUES (42, 'piso_pedra', 'west', 1, 0, 0, 50, 100, 1)",
         "column ax (index 3) holds TEXT where INTEGER is expected"},
        {"chest_items", "INSERT INTO chest_items VALUES (1, x'00')",
         "column inventory (index 1) holds BLOB where TEXT is expected"},
        {"machine_jobs", "INSERT INTO machine_jobs VALUES (1, 'carvao', 'soon', 1, 50, 42)",
         "column remaining (index 2) holds TEXT where REAL is expected"},
        {"permissions", "INSERT INTO permissions VALUES (42, 'bruno')",
         "column guest (index 1) holds TEXT where INTEGER is expected"},
    };
    for (const auto& c : cases) {
        // Each table gets its own file, so every load meets exactly one bad row.
        const std::string path = (dir_.path() / (std::string(c.table) + ".db")).string();
        {
            // The database is opened inside its own block so it is closed before load_test_world
            // opens the same file.
            Database db = test::open_test_database(path);
            const Status inserted = db.execute(c.insert);
            ASSERT_TRUE(inserted.ok()) << c.table << ": " << inserted.error();
        }
        Result<World> world = test::load_test_world(path, SPOTS);
        ASSERT_FALSE(world.ok()) << c.table;
        EXPECT_EQ(world.error(), c.error) << c.table;
    }
}

// Inventories, chests and kilns are written back whole, so a line the
// catalogue cannot read would be gone after the next save. The refusal names
// each row, so the operator can find what to put back, and nothing before it
// says a line is skipped.
TEST_F(WorldLoad, StoredItemsTheCatalogueLacksStopTheLoadUntouched) {
    // The six unknown lines are one diamante line in ana's inventory, two in kiln #9's input (row
    // 9) and one ouro line each in kiln #9's output (row -9), chest #7 and row 11. Row 11 names no
    // piece. The "\r\n" line is still counted.
    const char* rows =
        "INSERT INTO accounts (name, pubkey, created, inventory) VALUES ('ana', x'', 1, '0 diamante 1 50\n2 pedra 3 "
        "50\n');"
        "INSERT INTO accounts (name, pubkey, created, inventory) VALUES ('rui', x'', 1, '0 pedra 1 50\n');"
        "INSERT INTO plot_pieces (id, account, kind, ax, az, level, rot, quality, hp, created) VALUES "
        "(7, 1, 'bau_pedra', 0, 0, 0, 0, 50, 100, 1), (9, 2, 'forno_pedra', 2, 0, 0, 0, 50, 100, 1);"
        "INSERT INTO chest_items VALUES (7, '1 ouro 2 40\n4 argila 1 50\n');"
        "INSERT INTO chest_items VALUES (-9, '0 ouro 1 10 3\r\n');"
        "INSERT INTO chest_items VALUES (9, '0 diamante 2 40\n1 diamante 1 40\n');"
        "INSERT INTO chest_items VALUES (11, '0 ouro 1 1\n');";
    {
        Database db = test::open_test_database(db_path());
        ASSERT_TRUE(db.execute(rows).ok());
    }
    ConsoleCapture capture;
    const std::filesystem::path data = test::shipped_data_dir();
    Result<World> world = load_world(db_path(), test::items_of(data), SPOTS, data, test::TEST_NOW);
    ASSERT_FALSE(world.ok());
    // The refusal comes before anything is printed, so no message claims a line was skipped.
    EXPECT_TRUE(capture.lines().empty());
    // Each unknown id is named once, followed by every place that holds it.
    EXPECT_EQ(world.error(),
              "stored inventories, chests or kilns hold items that items.toml lacks (6 lines): diamante (account #1 "
              "'ana', kiln #9 input of account #2), ouro (kiln #9 output of account #2, chest #7 of account #1, "
              "chest_items row 11 of no piece); put them back in items.toml before starting, as the next save would "
              "erase them");

    Database db = test::open_test_database(db_path());
    // Joining every inventory text with '|' lets one comparison show that no row was changed,
    // including its "\r\n".
    Result<Statement> texts = db.prepare(
        "SELECT group_concat(inventory, '|') FROM (SELECT inventory FROM accounts UNION ALL "
        "SELECT inventory FROM chest_items)");
    ASSERT_TRUE(texts.ok() && *texts->step());
    ColumnReader columns(*texts);
    EXPECT_EQ(
        columns.text(0),
        "0 diamante 1 50\n2 pedra 3 50\n|0 pedra 1 50\n|0 ouro 1 10 3\r\n|1 ouro 2 40\n4 argila 1 50\n|0 diamante 2 "
        "40\n1 diamante 1 40\n|0 ouro 1 1\n");
}

// The rows get ids 1 to 4 in insert order. A row with no owner lies on public ground. Rows owned
// by account 42 go to that owner's stored list. The unknown ouro row is dropped from memory with
// an error line.
TEST_F(WorldLoad, GroundItemsAreSplitByOwner) {
    {
        Database db = test::open_test_database(db_path());
        // The fields are item, quantity, quality, x, y, z, owner and uses; the trailing 1 is the
        // creation time.
        ASSERT_TRUE(insert_world_item(db, {"pedra", 5, 40, 1.0f, 2.0f, 3.0f, std::nullopt, 0}, 1).ok());
        ASSERT_TRUE(insert_world_item(db, {"argila", 2, 30, 5.0f, 0.2f, 7.0f, 42, 0}, 1).ok());
        ASSERT_TRUE(insert_world_item(db, {"ouro", 1, 90, 0.0f, 0.0f, 0.0f, std::nullopt, 0}, 1).ok());
        ASSERT_TRUE(insert_world_item(db, {"pa", 1, 70, 9.0f, 1.0f, 9.0f, 42, 33}, 1).ok());
    }
    ConsoleCapture capture;
    const std::filesystem::path data = test::shipped_data_dir();
    Result<World> world = load_world(db_path(), test::items_of(data), SPOTS, data, test::TEST_NOW);
    ASSERT_TRUE(world.ok()) << world.error();

    EXPECT_THAT(capture.texts(Stream::err), ElementsAre("[game] world item 3 has unknown item 'ouro', ignored"));
    EXPECT_THAT(capture.texts(Stream::out).back(), HasSubstr("1 items on public ground, 2 stored on plots"));

    const ItemTable& items = world->item_table;
    ASSERT_EQ(world->ground_items.size(), 1u);
    // Public ground items are keyed by their row id, so pedra is at 1.
    const WorldItem& stone = world->ground_items.at(1);
    EXPECT_EQ(stone.owner, std::nullopt);
    EXPECT_EQ(stone.item, *find_item(items, "pedra"));
    EXPECT_EQ(stone.qty, 5u);
    EXPECT_EQ(stone.quality, 40);
    EXPECT_EQ(stone.position.x, 1.0f);
    EXPECT_EQ(stone.position.z, 3.0f);

    ASSERT_EQ(world->stored_plot_items.count(42), 1u);
    const std::vector<StoredPlotItem>& stored = world->stored_plot_items.at(42);
    ASSERT_EQ(stored.size(), 2u);
    // Stored items keep their row ids in row order, and y = 0.2 survives as the local position.
    EXPECT_EQ(stored[0].id, 2);
    EXPECT_EQ(stored[0].local.y, 0.2f);
    EXPECT_EQ(stored[1].id, 4);
    EXPECT_EQ(stored[1].uses, 33);

    // The unknown row is left in the database for a catalogue that knows it again.
    Result<std::vector<StoredItem>> rows = load_world_items(world->db);
    ASSERT_TRUE(rows.ok());
    // All four rows remain, ouro among them, so a later catalogue that knows it again can still
    // load it.
    EXPECT_EQ(rows->size(), 4u);
}

// Amounts saved at TEST_NOW and loaded 120 s later gain two items: 3.5 becomes 5.5 and 0 becomes
// 2. Node 2 was saved full at 12 and stays there.
TEST_F(WorldLoad, NodeAmountsSurviveARestartAndRegrowMeanwhile) {
    {
        Result<World> world = test::load_test_world(db_path(), SPOTS);
        ASSERT_TRUE(world.ok()) << world.error();
        world->nodes[0].amount = 3.5f;
        world->nodes[1].amount = 0.0f;
        // The save runs inside the block, so the first world is dropped before the file is loaded
        // again.
        save_node_amounts(*world, test::TEST_NOW);
    }
    Result<World> world = test::load_test_world(db_path(), SPOTS, test::shipped_data_dir(), test::TEST_NOW + 120);
    ASSERT_TRUE(world.ok()) << world.error();
    EXPECT_EQ(world->nodes[0].amount, 5.5f);
    EXPECT_EQ(world->nodes[1].amount, 2.0f);
    EXPECT_EQ(world->nodes[2].amount, 12.0f);
}

TEST_F(WorldLoad, FailedNodeSaveIsReportedAndChangesNothing) {
    Result<World> world = test::load_test_world(db_path(), SPOTS);
    ASSERT_TRUE(world.ok()) << world.error();
    // The spots give node ids 0, 1 and 2, so the save fails when it writes the third row.
    test::refuse_writes(world->db, "resource_nodes", "INSERT", "NEW.id = 2");
    world->nodes[0].amount = 1.0f;

    ConsoleCapture capture;
    save_node_amounts(*world, test::TEST_NOW);
    EXPECT_THAT(capture.texts(Stream::err), ElementsAre("[db] save nodes: refused by test"));
    Result<std::map<std::uint32_t, StoredNodeAmount>> stored = load_resource_nodes(world->db);
    ASSERT_TRUE(stored.ok());
    // No row is left, not even those for nodes 0 and 1 written before the refusal, so a failed
    // save keeps none of its rows.
    EXPECT_TRUE(stored->empty());
    // A failed save leaves the in-memory amount as it was.
    EXPECT_EQ(world->nodes[0].amount, 1.0f);
}

}  // namespace
}  // namespace ilvo
