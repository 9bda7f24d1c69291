// Dropping stacks on the ground and picking them up: reach, ownership, the
// plot refusals, the ground-item limit, and the world_items row that every
// change writes before the world changes.

#include "game/ground_item_rules.h"
#include "../support/outside_connection.h"
#include "../support/temp_dir.h"
#include "../support/world_test.h"
#include "db/world_items.h"
#include "game/plot_assignment.h"
#include "game/world.h"
#include "sim/collision.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

// Tests pick-up and drop of ground items. pick_up_item checks the item exists, then horizontal
// reach of 2.7 m, then whose plot it lies on. It moves as much as fits into the inventory and
// writes the world_items row before the world changes. drop_item refuses by plot, then slot, then
// unknown item, and also at MAX_GROUND_ITEMS. It places the whole slot 0.9 m ahead of the player
// on the surface collision finds, inserting its row first. lay puts an item into both the database
// and world().ground_items, keyed by ground_item_key of the row id, so every test can compare rows
// with memory.
constexpr std::int64_t ALICE = 7;
constexpr std::int64_t BRUNO = 8;
// Plot 0 spans x and z from -370 to -330.
constexpr Vec3 ON_PLOT_0{-350.0f, 0.0f, -349.1f};  // facing yaw 0, drops at (-350, -350)
// Yaw 0 faces along -z, so a drop from ON_PLOT_0 lands at z = -349.1 - 0.9 = -350.
constexpr float NORTH = 0.0f;

class GroundItemRules : public test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        stone_ = item("pedra");
        spade_ = item("pa");
    }

    // A ground item with its row, as a drop or the load leaves it.
    std::uint32_t lay(const ItemStack& stack, Vec3 position, std::optional<std::int64_t> owner = std::nullopt) {
        const Result<std::int64_t> row =
            insert_world_item(world().db,
                              WorldItemValues{world().item_table.items[stack.item].id, stack.qty, stack.quality,
                                              position.x, position.y, position.z, owner, stack.uses},
                              test::TEST_NOW);
        EXPECT_TRUE(row.ok()) << row.error();
        // Requests address ground items by this key, while the row id stays in the item for its
        // database writes.
        const std::uint32_t key = ground_item_key(*row);
        world().ground_items[key] =
            WorldItem{owner, position, *row, stack.qty, stack.item, stack.uses, stack.quality, position};
        return key;
    }

    std::vector<StoredItem> rows() {
        Result<std::vector<StoredItem>> loaded = load_world_items(world().db);
        EXPECT_TRUE(loaded.ok()) << loaded.error();
        // A failed load reports once through the expectation and then reads as an empty table.
        return loaded ? *loaded : std::vector<StoredItem>{};
    }

    // Finds one row by its database id; a deleted row gives nullopt.
    std::optional<StoredItem> row(std::int64_t id) {
        for (const StoredItem& stored : rows()) {
            if (stored.id == id) return stored;
        }
        return std::nullopt;
    }

    ItemSlots empty_inventory() const { return ItemSlots(PLAYER_INVENTORY_SLOTS); }

    // Every slot taken by a spade, which merges with nothing.
    ItemSlots full_inventory() const {
        ItemSlots slots(PLAYER_INVENTORY_SLOTS);
        for (std::optional<ItemStack>& slot : slots) slot = ItemStack{spade_, 1, 30, 50};
        return slots;
    }

    std::uint16_t stone_ = 0;
    std::uint16_t spade_ = 0;
};

TEST_F(GroundItemRules, PickUpReachIsHorizontalAndInclusive) {
    struct Case {
        const char* what;
        Vec3 item;
        bool taken;
    };
    // The actor stands at the origin. Only x and z count and 2.7 itself is in reach. 2.7 along
    // both axes is about 3.82 m and is refused.
    const Case cases[] = {
        {"exactly 2.7 m along x", {2.7f, 0.0f, 0.0f}, true},
        {"exactly 2.7 m along -z", {0.0f, 0.0f, -2.7f}, true},
        {"2.7 m away and 10 m above", {2.7f, 10.0f, 0.0f}, true},
        {"2.7 m away and 10 m below", {-2.7f, -10.0f, 0.0f}, true},
        {"2.71 m away", {2.71f, 0.0f, 0.0f}, false},
        {"2.7 m along both axes", {2.7f, 0.0f, 2.7f}, false},
    };
    for (const Case& c : cases) {
        // Each case lays a fresh stack; a refused one stays on the ground next to later cases
        // without affecting them.
        const std::uint32_t id = lay(ItemStack{stone_, 3, 0, 40}, c.item);
        const Result<PickUpOutcome> picked = pick_up_item(world(), Actor{ALICE, empty_inventory(), {}, Vec3{}}, id);
        if (c.taken) {
            ASSERT_TRUE(picked.ok()) << c.what << ": " << picked.error();
            EXPECT_EQ(picked->player.notice, "+3 Pedra (qualidade 40)") << c.what;
            EXPECT_EQ(world().ground_items.count(id), 0u) << c.what;
        } else {
            ASSERT_FALSE(picked.ok()) << c.what;
            EXPECT_EQ(picked.error(), "Longe demais") << c.what;
            EXPECT_EQ(world().ground_items.count(id), 1u) << c.what;
        }
    }
}

TEST_F(GroundItemRules, PickUpRefusalsChangeNothing) {
    const std::uint32_t public_stone = lay(ItemStack{stone_, 5, 0, 60}, Vec3{1.0f, 0.0f, 0.0f});
    // Bruno's stone lies 1.41 m away, well within reach, so only the owner check can refuse it.
    const std::uint32_t bruno_stone = lay(ItemStack{stone_, 5, 0, 60}, Vec3{1.0f, 0.0f, 1.0f}, BRUNO);
    // At 10 m and owned by Bruno, this stone shows reach is checked first.
    const std::uint32_t far_bruno_stone = lay(ItemStack{stone_, 5, 0, 60}, Vec3{10.0f, 0.0f, 0.0f}, BRUNO);
    struct Case {
        const char* what;
        std::uint32_t id;
        ItemSlots inventory;
        const char* refusal;
    };
    const Case cases[] = {
        {"no such item", 999999, empty_inventory(), "Esse item não está mais aí"},
        {"on another player's plot, right beside it", bruno_stone, empty_inventory(),
         "Este item está no lote de outra pessoa"},
        {"reach is checked before the owner", far_bruno_stone, empty_inventory(), "Longe demais"},
        {"no room and no stack to top up", public_stone, full_inventory(), "Inventário cheio"},
    };
    for (const Case& c : cases) {
        const Result<PickUpOutcome> picked = pick_up_item(world(), Actor{ALICE, c.inventory, {}, Vec3{}}, c.id);
        ASSERT_FALSE(picked.ok()) << c.what;
        EXPECT_EQ(picked.error(), c.refusal) << c.what;
        // None of the four refusals changes the ground count, the public stone's quantity or the
        // number of rows.
        EXPECT_EQ(world().ground_items.size(), 3u) << c.what;
        EXPECT_EQ(world().ground_items.at(public_stone).qty, 5u) << c.what;
        EXPECT_EQ(rows().size(), 3u) << c.what;
    }
}

TEST_F(GroundItemRules, OwnersTakeTheirPlotItemsAndAnyoneTakesPublicOnes) {
    // An owned item goes to its owner; an item with no owner goes to anyone, here Bruno.
    const std::uint32_t alice_stone = lay(ItemStack{stone_, 2, 0, 70}, Vec3{0.0f, 0.0f, 1.0f}, ALICE);
    const std::uint32_t public_stone = lay(ItemStack{stone_, 4, 0, 30}, Vec3{1.0f, 0.0f, 0.0f});
    const Result<PickUpOutcome> own = pick_up_item(world(), Actor{ALICE, empty_inventory(), {}, Vec3{}}, alice_stone);
    ASSERT_TRUE(own.ok()) << own.error();
    EXPECT_EQ(own->player.notice, "+2 Pedra (qualidade 70)");
    const Result<PickUpOutcome> other =
        pick_up_item(world(), Actor{BRUNO, empty_inventory(), {}, Vec3{}}, public_stone);
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_EQ(other->player.inventory[0], (ItemStack{stone_, 4, 0, 30}));
}

TEST_F(GroundItemRules, WholePickUpDeletesTheRow) {
    const std::uint32_t id = lay(ItemStack{spade_, 1, 17, 80}, Vec3{});
    const std::int64_t row_id = world().ground_items.at(id).id;
    const Result<PickUpOutcome> picked = pick_up_item(world(), Actor{ALICE, empty_inventory(), {}, Vec3{}}, id);
    ASSERT_TRUE(picked.ok()) << picked.error();
    EXPECT_FALSE(picked->still_on_ground);
    EXPECT_EQ(picked->player.notice, "+1 Pá (qualidade 80)");
    // The stack moves whole, uses included, and its row is deleted.
    EXPECT_EQ(picked->player.inventory[0], (ItemStack{spade_, 1, 17, 80})) << "a tool keeps its uses";
    EXPECT_EQ(world().ground_items.count(id), 0u);
    EXPECT_EQ(row(row_id), std::nullopt);
}

TEST_F(GroundItemRules, PartialPickUpLeavesTheRestAndUpdatesTheRow) {
    struct Case {
        const char* what;
        std::optional<ItemStack> first_slot;  // the other slots hold spades, save the last one
        std::uint32_t taken;
    };
    const Case cases[] = {
        {"one empty slot takes a full stack of 50", std::nullopt, 50},
        {"a stack of the same kind is topped up", ItemStack{stone_, 45, 0, 60}, 5},
    };
    for (const Case& c : cases) {
        ItemSlots inventory = full_inventory();
        inventory[0] = c.first_slot;
        // A full stone stack in the last slot takes nothing more, so only slot 0's top-up of 5
        // fits. In the first case, slot 29 keeps its spade and only the empty slot 0 takes stone,
        // capped at 50.
        if (c.first_slot) inventory[29] = ItemStack{stone_, 50, 0, 60};
        const std::uint32_t id = lay(ItemStack{stone_, 70, 0, 60}, Vec3{});
        const std::int64_t row_id = world().ground_items.at(id).id;

        const Result<PickUpOutcome> picked = pick_up_item(world(), Actor{ALICE, inventory, {}, Vec3{}}, id);
        ASSERT_TRUE(picked.ok()) << c.what << ": " << picked.error();
        EXPECT_TRUE(picked->still_on_ground) << c.what;
        EXPECT_EQ(picked->player.notice, fmt::format("+{} Pedra (qualidade 60)", c.taken)) << c.what;
        EXPECT_EQ(picked->player.inventory[0], (ItemStack{stone_, 50, 0, 60})) << c.what;
        // 70 stones leave 20 after the empty slot and 65 after the top-up; the row's qty must
        // match.
        EXPECT_EQ(world().ground_items.at(id).qty, 70u - c.taken) << c.what;
        const std::optional<StoredItem> stored = row(row_id);
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->qty, 70u - c.taken) << c.what;
    }
}

TEST_F(GroundItemRules, AFailedWriteRefusesThePickUpAndChangesNothing) {
    struct Case {
        const char* what;
        std::uint32_t qty;  // 70 leaves 20 on the ground: an update; 5 goes whole: a delete
        const char* event;
        bool lock_instead;  // another connection holds the write lock
        std::string refusal;
    };
    const Case cases[] = {
        {"failed update of a partial pick-up", 70, "UPDATE", false, "Erro ao salvar: refused by test"},
        {"failed delete of a whole pick-up", 5, "DELETE", false, "Erro ao salvar: refused by test"},
        {"locked database", 5, "", true, "Erro ao salvar: database is locked"},
    };
    // One free slot: 70 stones leave 20 behind and need an UPDATE, while 5 stones go whole and
    // need a DELETE.
    ItemSlots one_free_slot = full_inventory();
    one_free_slot[0].reset();
    for (const Case& c : cases) {
        const std::uint32_t id = lay(ItemStack{stone_, c.qty, 0, 60}, Vec3{});
        const std::int64_t row_id = world().ground_items.at(id).id;
        std::optional<test::OutsideConnection> other;
        if (c.lock_instead) {
            other.emplace(db_path());
            // A second connection takes the exclusive lock, so the pick-up's write fails with the
            // lock error; execute returns an empty string on success.
            ASSERT_EQ(other->execute("BEGIN EXCLUSIVE"), "") << c.what;
        } else {
            test::refuse_writes(world().db, "world_items", c.event, "1");
        }

        const Result<PickUpOutcome> picked = pick_up_item(world(), Actor{ALICE, one_free_slot, {}, Vec3{}}, id);
        ASSERT_FALSE(picked.ok()) << c.what;
        EXPECT_EQ(picked.error(), c.refusal) << c.what;
        ASSERT_EQ(world().ground_items.count(id), 1u) << c.what;
        EXPECT_EQ(world().ground_items.at(id).qty, c.qty) << c.what;

        if (c.lock_instead) {
            ASSERT_EQ(other->execute("ROLLBACK"), "") << c.what;
        } else {
            test::allow_writes(world().db, "world_items");
        }
        // Once writes are possible again, the row still holds the full quantity and the same
        // pick-up succeeds.
        const std::optional<StoredItem> stored = row(row_id);
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->qty, c.qty) << c.what;
        EXPECT_TRUE(pick_up_item(world(), Actor{ALICE, one_free_slot, {}, Vec3{}}, id).ok())
            << c.what << ", once writable";
    }
}

TEST_F(GroundItemRules, DropLandsAheadOfThePlayerOnTheGround) {
    CollisionWorld collision = build_collision_world(SceneLayout{});
    // A floor 0.5 m up around (10, 9.1); nothing east of it.
    add_piece_colliders(collision, 1, {}, {FlatSurface{0.5f, 9.5f, 8.5f, 10.5f, 9.5f}});
    struct Case {
        const char* what;
        float yaw;
        Vec3 expected;
    };
    // The drop lands 0.9 m along (sin yaw, -cos yaw) from the feet at (10, 10): yaw 0 gives (10,
    // 9.1) on the 0.5 m floor, and pi/2 gives (10.9, 10) at ground level.
    const Case cases[] = {
        {"yaw 0 looks along -z, onto the floor", NORTH, {10.0f, 0.5f, 9.1f}},
        {"a quarter turn looks along +x", std::numbers::pi_v<float> / 2.0f, {10.9f, 0.0f, 10.0f}},
        {"a half turn looks along +z", std::numbers::pi_v<float>, {10.0f, 0.0f, 10.9f}},
    };
    for (const Case& c : cases) {
        ItemSlots inventory = empty_inventory();
        inventory[3] = ItemStack{spade_, 1, 12, 75};
        inventory[4] = ItemStack{stone_, 9, 0, 20};
        const Result<DropOutcome> dropped = drop_item(
            world(), Actor{ALICE, inventory, {}, Vec3{10.0f, 0.0f, 10.0f}, c.yaw}, 3, collision, test::TEST_NOW);
        ASSERT_TRUE(dropped.ok()) << c.what << ": " << dropped.error();
        // Only the chosen slot empties, whole; the stone stack in slot 4 is untouched.
        EXPECT_EQ(dropped->player.inventory[3], std::nullopt) << c.what;
        EXPECT_EQ(dropped->player.inventory[4], inventory[4]) << c.what;

        const WorldItem& item = world().ground_items.at(dropped->item_id);
        EXPECT_EQ(item.owner, std::nullopt) << c.what;
        EXPECT_NEAR(item.position.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_EQ(item.position.y, c.expected.y) << c.what;
        EXPECT_NEAR(item.position.z, c.expected.z, 1e-5f) << c.what;
        EXPECT_EQ(item.qty, 1u);
        EXPECT_EQ(item.uses, 12);
        EXPECT_EQ(item.quality, 75);

        // The row keeps the item's name, its uses as dur, its quality, no plot owner and the same
        // coordinates as memory.
        const std::optional<StoredItem> stored = row(item.id);
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->item, "pa");
        EXPECT_EQ(stored->dur, 12);
        EXPECT_EQ(stored->quality, 75);
        EXPECT_EQ(stored->plot_owner, std::nullopt);
        EXPECT_EQ(stored->x, item.position.x);
        EXPECT_EQ(stored->y, item.position.y);
        EXPECT_EQ(stored->z, item.position.z);
    }
    const Result<DropOutcome> north =
        drop_item(world(), Actor{ALICE, ItemSlots{ItemStack{stone_, 1, 0, 50}}, {}, Vec3{10.0f, 0.0f, 10.0f}, NORTH}, 0,
                  collision, test::TEST_NOW);
    ASSERT_TRUE(north.ok());
    // Exact equality here, where the cases above allowed 1e-5; a one-slot inventory is enough to
    // drop from.
    EXPECT_EQ(world().ground_items.at(north->item_id).position.z, 10.0f - 0.9f);
}

TEST_F(GroundItemRules, DropRefusalsComeInOrderAndChangeNothing) {
    const CollisionWorld collision = build_collision_world(SceneLayout{});
    ItemSlots inventory = empty_inventory();
    inventory[1] = ItemStack{stone_, 5, 0, 50};
    // Item id 4000 lies outside the catalogue, which gives the "Item desconhecido" refusal.
    inventory[2] = ItemStack{4000, 1, 0, 50};
    const Vec3 square{0.0f, 0.0f, 0.0f};  // the central square: public ground
    struct Case {
        const char* what;
        PlotSlot plot_0;
        Vec3 feet;
        std::size_t slot;
        const char* refusal;
    };
    // The plot is checked before the slot, so slot 200 never matters in the first two cases. The
    // square needs no plot, so the last two reach the slot and catalogue checks.
    const Case cases[] = {
        {"a vacant plot, before the slot is looked at", PlotSlot{}, ON_PLOT_0, 200,
         "Lote vago: só o dono de um lote pode usá-lo"},
        {"a bot's plot", PlotSlot::for_bot(3), ON_PLOT_0, 200, "Este lote pertence a outra pessoa"},
        {"another player's plot", PlotSlot::player(BRUNO), ON_PLOT_0, 1, "Este lote pertence a outra pessoa"},
        {"an empty slot on the own plot", PlotSlot::player(ALICE), ON_PLOT_0, 0, "Espaço vazio"},
        {"a slot beyond the inventory", PlotSlot{}, square, 30, "Espaço vazio"},
        {"an item the catalogue lacks", PlotSlot{}, square, 2, "Item desconhecido"},
    };
    for (const Case& c : cases) {
        world().plot_slots[0] = c.plot_0;
        const Result<DropOutcome> dropped =
            drop_item(world(), Actor{ALICE, inventory, {}, c.feet, NORTH}, c.slot, collision, test::TEST_NOW);
        ASSERT_FALSE(dropped.ok()) << c.what;
        EXPECT_EQ(dropped.error(), c.refusal) << c.what;
        EXPECT_TRUE(world().ground_items.empty()) << c.what;
        EXPECT_TRUE(rows().empty()) << c.what;
    }
}

TEST_F(GroundItemRules, OwnPlotDropsTravelWithTheirOwner) {
    const CollisionWorld collision = build_collision_world(SceneLayout{});
    world().plot_slots[0] = PlotSlot::player(ALICE);
    const Result<DropOutcome> dropped =
        drop_item(world(), Actor{ALICE, ItemSlots{ItemStack{stone_, 6, 0, 40}}, {}, ON_PLOT_0, NORTH}, 0, collision,
                  test::TEST_NOW);
    ASSERT_TRUE(dropped.ok()) << dropped.error();
    const WorldItem item = world().ground_items.at(dropped->item_id);
    EXPECT_EQ(item.owner, ALICE);
    // Local coordinates are relative to plot 0's corner at -370: x = -350 + 370 = 20 and z =
    // -349.1 - 0.9 + 370 = 20.
    EXPECT_EQ(item.local.x, 20.0f);
    EXPECT_EQ(item.local.z, ON_PLOT_0.z - 0.9f + 370.0f);
    const std::optional<StoredItem> stored = row(item.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->plot_owner, ALICE);
    EXPECT_EQ(stored->x, item.local.x);
    EXPECT_EQ(stored->z, item.local.z);

    ASSERT_TRUE(release_plot(world(), PlotSlot::player(ALICE)));
    // Releasing the plot takes Alice's owned items out of the world, while their rows keep the
    // local coordinates.
    EXPECT_TRUE(world().ground_items.empty());
    // With plot 0 held by a bot, reassignment must pick another plot, so the test can show items
    // follow their owner to a new corner.
    world().plot_slots[0] = PlotSlot::for_bot(1);  // the old plot is taken; the draw picks another
    const std::optional<PlotChange> back = assign_plot(world(), PlotSlot::player(ALICE));
    ASSERT_TRUE(back);
    ASSERT_NE(back->plot, 0);
    const PlotCorner corner = world().plot_corners[back->plot];
    const WorldItem& returned = world().ground_items.at(dropped->item_id);
    // Back in the world, each item stands at the new corner plus its saved local offset, quantity
    // intact.
    EXPECT_EQ(returned.position.x, corner.x + item.local.x);
    EXPECT_EQ(returned.position.z, corner.z + item.local.z);
    EXPECT_EQ(returned.qty, 6u);
}

TEST_F(GroundItemRules, TheGroundHoldsAtMost20000Items) {
    const CollisionWorld collision = build_collision_world(SceneLayout{});
    // Items without rows fill the ground up to MAX_GROUND_ITEMS, keyed 1 upward, all at the origin
    // within reach.
    for (std::uint32_t key = 1; world().ground_items.size() < MAX_GROUND_ITEMS; ++key) {
        world().ground_items[key] = WorldItem{std::nullopt, {}, key, 1, stone_, 0, 50, Vec3{}};
    }
    const ItemSlots inventory{ItemStack{stone_, 1, 0, 50}};
    const Result<DropOutcome> refused =
        drop_item(world(), Actor{ALICE, inventory, {}, Vec3{}, NORTH}, 0, collision, test::TEST_NOW);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Há itens demais no chão do mundo");

    // Picking up one item frees a place; the next drop fits and brings the count back to the
    // limit.
    ASSERT_TRUE(pick_up_item(world(), Actor{ALICE, empty_inventory(), {}, Vec3{}}, 1).ok());
    const Result<DropOutcome> dropped =
        drop_item(world(), Actor{ALICE, inventory, {}, Vec3{}, NORTH}, 0, collision, test::TEST_NOW);
    ASSERT_TRUE(dropped.ok()) << dropped.error();
    EXPECT_EQ(world().ground_items.size(), MAX_GROUND_ITEMS);
}

TEST_F(GroundItemRules, AFailedInsertRefusesTheDropAndChangesNothing) {
    const CollisionWorld collision = build_collision_world(SceneLayout{});
    const ItemSlots inventory{ItemStack{stone_, 3, 0, 50}};
    test::refuse_writes(world().db, "world_items", "INSERT", "1");
    const Result<DropOutcome> dropped =
        drop_item(world(), Actor{ALICE, inventory, {}, Vec3{}, NORTH}, 0, collision, test::TEST_NOW);
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error(), "Erro ao salvar: refused by test");
    // The refused INSERT leaves neither a ground item nor, once writes are allowed, any row.
    EXPECT_TRUE(world().ground_items.empty());
    test::allow_writes(world().db, "world_items");
    EXPECT_TRUE(rows().empty());
}

TEST(GroundItemDatabase, AReadOnlyDatabaseRefusesTheDrop) {
    test::TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    ASSERT_TRUE(test::load_test_world(path).ok());
    // The first load creates the database file; the second opens the same file read-only through a
    // URI, so the drop's insert fails in SQLite itself.
    Result<World> loaded = test::load_test_world("file:" + path + "?mode=ro");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    World& world = *loaded;
    const CollisionWorld collision = build_collision_world(SceneLayout{});
    const std::uint16_t stone = *find_item(world.item_table, "pedra");
    const Result<DropOutcome> dropped = drop_item(
        world, Actor{ALICE, ItemSlots{ItemStack{stone, 3, 0, 50}}, {}, Vec3{}, NORTH}, 0, collision, test::TEST_NOW);
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error(), "Erro ao salvar: attempt to write a readonly database");
    EXPECT_TRUE(world.ground_items.empty());
}

}  // namespace
}  // namespace ilvo
