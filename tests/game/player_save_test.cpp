// Rules that move items between a player and the world write the player's
// inventory and skills in the same transaction as their own rows: a refused
// write changes nothing anywhere, and a server killed right after a rule
// returns comes back with every item exactly once.

#include "../support/temp_dir.h"
#include "../support/world_files.h"
#include "db/accounts.h"
#include "db/chests.h"
#include "db/pieces.h"
#include "db/world_items.h"
#include "game/build_request.h"
#include "game/chest_requests.h"
#include "game/dismantle_request.h"
#include "game/gathering.h"
#include "game/ground_item_rules.h"
#include "game/hand_crafting.h"
#include "game/machine_requests.h"
#include "game/plot_pieces.h"
#include "game/repair_request.h"
#include "game/world.h"
#include "items/inventory_text.h"
#include "sim/collision.h"
#include "skills/skills_text.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

constexpr std::uint16_t ALICE_PLOT = 0;
// Feet on Alice's plot, near everything the cases use.
constexpr float FEET_X = 4.0f;
constexpr float FEET_Z = 4.0f;

// Ids of the seed world's account and pieces. Every case loads a copy of the seed database, so the
// same ids name the same things there.
struct Ids {
    std::int64_t alice = 0;
    std::uint32_t ground_item = 0;  // a public stack at her feet
    std::uint32_t chest = 0;        // holds bricks
    std::uint32_t kiln = 0;
    std::uint32_t worn_wall = 0;
    std::uint32_t bare_floor = 0;  // nothing rests on it
    // Index of the "argamassa" recipe, which hand crafting uses.
    std::uint16_t mortar_recipe = 0;
};

// One item-moving rule, with what the server loop keeps of its outcome.
struct Move {
    const char* name;
    // Runs the rule on the given world, actor, collision world and ids. It returns the player the
    // rule gave back, or the rule's refusal.
    std::function<Result<PlayerChange>(World&, const Actor&, CollisionWorld&, const Ids&)> run;
    bool keeps_every_item;  // moves stacks without making or using any
};

// Turns an outcome that carries a player member into a Result<PlayerChange>, passing a refusal's
// error through unchanged.
template <class Outcome>
Result<PlayerChange> player_of(Result<Outcome> outcome) {
    if (!outcome) return std::move(outcome).take_error();
    return std::move(outcome->player);
}

// Built once, on the first call. Each rule reaches the seed piece or slot it works on through Ids.
const std::vector<Move>& moves() {
    static const std::vector<Move> all = {
        {"pick up",
         [](World& world, const Actor& actor, CollisionWorld&, const Ids& ids) {
             return player_of(pick_up_item(world, actor, ids.ground_item));
         },
         true},
        {"drop",
         [](World& world, const Actor& actor, CollisionWorld& collision, const Ids&) {
             return player_of(drop_item(world, actor, 0, collision, test::TEST_NOW));
         },
         true},
        {"gather",
         [](World& world, const Actor& actor, CollisionWorld&, const Ids&) {
             // Node 0 is the single clay deposit in spots_.
             return player_of(harvest_node(world, actor, 0, test::TEST_NOW));
         },
         false},
        {"build",
         [](World& world, const Actor& actor, CollisionWorld& collision, const Ids&) {
             const BuildRequest floor{world.construction.piece_table.by_id.at("piso_pedra"), 5, 1, 0, 0};
             // Alice's own feet are the only player position given to the build.
             const Vec3 everyone[] = {actor.feet};
             return player_of(build_request(world, actor, floor, collision, everyone, test::TEST_NOW));
         },
         false},
        {"repair",
         [](World& world, const Actor& actor, CollisionWorld&, const Ids& ids) {
             // SetUp halved this wall's hit points, so there is damage to repair.
             return player_of(repair_request(world, actor, ids.worn_wall));
         },
         false},
        {"dismantle",
         [](World& world, const Actor& actor, CollisionWorld& collision, const Ids& ids) {
             return player_of(dismantle_request(world, actor, ids.bare_floor, collision));
         },
         false},
        {"into the chest",
         [](World& world, const Actor& actor, CollisionWorld&, const Ids& ids) {
             return chest_transfer_request(world, actor, ContainerTransfer{ids.chest, ContainerArea::inventory, 2});
         },
         true},
        {"out of the chest",
         [](World& world, const Actor& actor, CollisionWorld&, const Ids& ids) {
             return chest_transfer_request(world, actor, ContainerTransfer{ids.chest, ContainerArea::store, 0});
         },
         true},
        {"into the kiln",
         [](World& world, const Actor& actor, CollisionWorld&, const Ids& ids) {
             return machine_transfer_request(world, actor, ContainerTransfer{ids.kiln, ContainerArea::inventory, 3});
         },
         true},
        {"hand crafting",
         [](World& world, const Actor& actor, CollisionWorld&, const Ids& ids) {
             return craft_request(world, actor, ids.mortar_recipe, test::TEST_NOW);
         },
         false},
    };
    return all;
}

// Adds each filled slot's quantity under the item's text id. Database rows use the same key, so
// memory totals and database totals compare directly.
void count_into(std::map<std::string, std::uint64_t>& totals, const ItemSlots& slots, const ItemTable& items) {
    for (const std::optional<ItemStack>& slot : slots) {
        if (slot) totals[items.items.at(slot->item).id] += slot->qty;
    }
}

// Every item the player and the world hold, and every piece with its hit
// points, one line each: what memory holds after a rule, and what the
// database must hold for the same world.
std::string summary(const std::map<std::string, std::uint64_t>& totals, const std::map<std::uint32_t, float>& pieces) {
    std::string text;
    // The maps are ordered, so equal contents always give equal text.
    for (const auto& [item, total] : totals) text += fmt::format("{} {}\n", item, total);
    // Hit points are printed as the float's raw bits in hex, so any change, even in the last bit,
    // makes the texts differ.
    for (const auto& [id, hp] : pieces) text += fmt::format("piece {} {:08x}\n", id, std::bit_cast<std::uint32_t>(hp));
    return text;
}

// Counts the inventory passed in, not a stored one. It adds ground items, stored plot items,
// chests and both stores of every machine, then every owner's pieces by id.
std::string memory_summary(const World& world, const ItemSlots& inventory) {
    const ItemTable& items = world.item_table;
    std::map<std::string, std::uint64_t> totals;
    count_into(totals, inventory, items);
    for (const auto& [key, item] : world.ground_items) totals[items.items.at(item.item).id] += item.qty;
    for (const auto& [owner, stored] : world.stored_plot_items) {
        for (const StoredPlotItem& item : stored) totals[items.items.at(item.item).id] += item.qty;
    }
    for (const auto& [id, store] : world.construction.chests) count_into(totals, store, items);
    for (const auto& [id, machine] : world.production.machines) {
        count_into(totals, machine.input, items);
        count_into(totals, machine.output, items);
    }
    std::map<std::uint32_t, float> pieces;
    for (const auto& [owner, list] : world.construction.pieces_by_owner) {
        for (const PlacedPiece& piece : list) pieces[piece.id] = piece.hp;
    }
    return summary(totals, pieces);
}

// If the lookup fails or the account is missing, this returns "(no account)", which makes the
// comparisons fail instead of reading a missing record.
std::string stored_inventory(Database& db) {
    Result<std::optional<AccountRecord>> alice = find_account(db, "Alice");
    return alice.ok() && *alice ? (*alice)->inventory : "(no account)";
}

// Reads the totals back from the stored account, world items, chest_items rows and plot pieces. If
// any of the three loads fails, the whole summary is "(unreadable)".
std::string database_summary(Database& db, const ItemTable& items) {
    std::map<std::string, std::uint64_t> totals;
    count_into(totals, decode_inventory_text(stored_inventory(db), items, PLAYER_INVENTORY_SLOTS), items);
    Result<std::vector<StoredItem>> ground = load_world_items(db);
    Result<StoredStores> stores = load_chest_items(db);
    Result<std::vector<StoredPiece>> rows = load_plot_pieces(db);
    if (!ground || !stores || !rows) return "(unreadable)";
    for (const StoredItem& item : *ground) totals[item.item] += item.qty;
    // Each chest_items row, kiln stores included, is decoded into 30 slots and counted.
    for (const auto& [id, text] : *stores) count_into(totals, decode_inventory_text(text, items, 30), items);
    std::map<std::uint32_t, float> pieces;
    // Row ids are narrowed to the piece id type so the keys match memory_summary's.
    for (const StoredPiece& row : *rows) pieces[static_cast<std::uint32_t>(row.id)] = row.hp;
    return summary(totals, pieces);
}

// The world the cases start from, written once by the rules themselves:
// Alice's account holding 50 of every material but the bricks, her plot with
// two floors, a chest holding the bricks, a kiln, a worn wall and a bare
// floor, a public stack at her feet and a clay deposit beside her.
class ItemMoves : public ::testing::Test {
protected:
    // Builds the seed world with the rules themselves. Cases load copies of its file, so only what
    // the rules and the direct insert wrote reaches them.
    void SetUp() override {
        World world = load(seed_path());
        Result<std::int64_t> alice = create_account(world.db, "Alice", PublicKey{}, test::TEST_NOW);
        ASSERT_TRUE(alice.ok()) << alice.error();
        ids_.alice = *alice;
        world.plot_slots[ALICE_PLOT] = PlotSlot::player(ids_.alice);
        ids_.mortar_recipe = world.production.recipes.by_id.at("argamassa");

        Actor alice_now{ids_.alice, ItemSlots(PLAYER_INVENTORY_SLOTS), SkillSet{}, feet()};
        std::size_t next = 0;
        // Each item with durability 0 gets 50 at quality 50 in the next free slot, in item table
        // order.
        for (std::uint16_t i = 0; i < world.item_table.items.size(); ++i) {
            if (world.item_table.items[i].durability == 0) alice_now.inventory[next++] = ItemStack{i, 50, 0, 50};
        }
        CollisionWorld collision = build_collision_world(SceneLayout{});
        // Builds one piece as Alice and carries her inventory and skills forward from the outcome,
        // so the next build sees the materials already used. A failed build is recorded and gives
        // id 0.
        const auto build = [&](const char* type, std::uint8_t ax, std::uint8_t az, std::uint8_t rot = 0) {
            const BuildRequest request{world.construction.piece_table.by_id.at(type), ax, az, 0, rot};
            const Vec3 everyone[] = {alice_now.feet};
            Result<BuildOutcome> built = build_request(world, alice_now, request, collision, everyone, test::TEST_NOW);
            EXPECT_TRUE(built.ok()) << type << ": " << built.error();
            if (!built) return std::uint32_t{0};
            alice_now.inventory = built->player.inventory;
            alice_now.skills = *built->player.skills;
            return built->piece.id;
        };
        // The chest and the kiln share the anchors of the floors built just before them.
        build("piso_pedra", 1, 1);
        ids_.chest = build("bau_pedra", 1, 1);
        build("piso_pedra", 3, 1);
        ids_.kiln = build("forno_pedra", 3, 1);
        ids_.worn_wall = build("parede_pedra", 2, 1, 1);
        ids_.bare_floor = build("piso_pedra", 7, 1);
        for (PlacedPiece& piece : world.construction.pieces_by_owner.at(ids_.alice)) {
            // Halves the wall's hit points in memory; flush_piece_hp then writes them, so every
            // copy starts with a worn wall.
            if (piece.id == ids_.worn_wall) piece.hp *= 0.5f;
        }
        flush_piece_hp(world);

        // Inventory slot 1 goes into the chest through the chest rule, so its row is written the
        // way the cases write theirs.
        Result<ChestTransferOutcome> bricks =
            chest_transfer_request(world, alice_now, ContainerTransfer{ids_.chest, ContainerArea::inventory, 1});
        ASSERT_TRUE(bricks.ok()) << bricks.error();

        // The public stack is written straight into the database at Alice's feet. It reaches the
        // cases only because each case loads from the file.
        const Result<std::int64_t> row = insert_world_item(
            world.db, WorldItemValues{"entulho", 7, 40, feet().x, 0.0f, feet().z, std::nullopt, 0}, test::TEST_NOW);
        ASSERT_TRUE(row.ok()) << row.error();
        ids_.ground_item = ground_item_key(*row);
    }

    // A copy of the seed world's database for one case.
    std::string fresh_copy(const Move& move) const {
        // One file per move, named after it, so no case sees another's writes.
        const std::filesystem::path path = dir_.path() / fmt::format("{}.db", move.name);
        std::filesystem::copy_file(seed_path(), path, std::filesystem::copy_options::overwrite_existing);
        return path.string();
    }

    World load(const std::string& path) {
        Result<World> world = test::load_test_world(path, spots_);
        // EXPECT is used because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(world.ok()) << world.error();
        return std::move(world).value();
    }

    // The world after a restart with Alice back on her plot, her stored
    // inventory and skills and her pieces' colliders, as the server loop
    // holds them.
    struct Loaded {
        World world;
        CollisionWorld collision;
        Actor alice;
    };
    // Loads a copy as a restart would, puts Alice back on her plot, loads that plot's colliders
    // and rebuilds her actor from the stored account. With no account, the actor keeps an empty
    // inventory and empty skills.
    Loaded load_with_alice(const std::string& path) {
        World world = load(path);
        world.plot_slots[ALICE_PLOT] = PlotSlot::player(ids_.alice);
        CollisionWorld collision = build_collision_world(SceneLayout{});
        load_plot_colliders(world, ALICE_PLOT, collision, true);
        Result<std::optional<AccountRecord>> account = find_account(world.db, "Alice");
        Actor alice{ids_.alice, {}, {}, feet()};
        if (account.ok() && *account) {
            alice.inventory = decode_inventory_text((*account)->inventory, world.item_table, PLAYER_INVENTORY_SLOTS);
            alice.skills = parse_skills((*account)->skills, (*account)->offline_skill, 0);
        }
        return Loaded{std::move(world), std::move(collision), std::move(alice)};
    }

    static Vec3 feet() {
        const PlotCorner corner = compute_plot_corners()[ALICE_PLOT];
        return Vec3{corner.x + FEET_X, 0.0f, corner.z + FEET_Z};
    }

    std::string seed_path() const { return (dir_.path() / "seed.db").string(); }

    test::TempDir dir_;
    Ids ids_;
    // One clay deposit, 2 m from Alice's feet along both axes. It is passed to every load so the
    // gather rule finds node 0.
    std::vector<NodeSpot> spots_ = {NodeSpot{feet().x + 2.0f, feet().z + 2.0f, 2.0f, 1.0f, NodeKind::clay_deposit, 0}};
};

// After each rule, the stored inventory and skills must be the ones the rule returned, and the
// database summary must equal memory's. If a rule returns no skills, the stored skills must be the
// actor's.
TEST_F(ItemMoves, TheStoredPlayerIsTheOneTheRuleGaveBack) {
    for (const Move& move : moves()) {
        SCOPED_TRACE(move.name);
        Loaded loaded = load_with_alice(fresh_copy(move));
        const Result<PlayerChange> change = move.run(loaded.world, loaded.alice, loaded.collision, ids_);
        ASSERT_TRUE(change.ok()) << change.error();
        EXPECT_NE(change->inventory, loaded.alice.inventory);
        EXPECT_EQ(stored_inventory(loaded.world.db), encode_inventory_text(change->inventory, loaded.world.item_table));
        Result<std::optional<AccountRecord>> account = find_account(loaded.world.db, "Alice");
        ASSERT_TRUE(account.ok() && *account);
        EXPECT_EQ((*account)->skills, encode_skill_set_text(change->skills.value_or(loaded.alice.skills)));
        EXPECT_EQ(database_summary(loaded.world.db, loaded.world.item_table),
                  memory_summary(loaded.world, change->inventory));
    }
}

// The node's amount and the random state, which only memory holds.
std::string unsaved_state(const World& world) {
    // Shows that a refused rule also leaves these values as they were.
    std::string text = fmt::format("rng {}\n", world.rng);
    for (const ResourceNode& node : world.nodes) text += fmt::format("node {}\n", node.amount);
    return text;
}

TEST_F(ItemMoves, AFailedPlayerWriteRefusesAndChangesNothing) {
    for (const Move& move : moves()) {
        SCOPED_TRACE(move.name);
        Loaded loaded = load_with_alice(fresh_copy(move));
        World& world = loaded.world;
        // Condition 1 makes every UPDATE of accounts fail, so each rule's player write is refused.
        test::refuse_writes(world.db, "accounts", "UPDATE", "1");
        const std::string memory = memory_summary(world, loaded.alice.inventory);
        const std::string unsaved = unsaved_state(world);
        const std::string stored = database_summary(world.db, world.item_table);
        const std::size_t colliders = loaded.collision.pieces().size();

        const Result<PlayerChange> change = move.run(world, loaded.alice, loaded.collision, ids_);
        ASSERT_FALSE(change.ok());
        EXPECT_EQ(change.error(), "Erro ao salvar: refused by test");
        EXPECT_EQ(memory_summary(world, loaded.alice.inventory), memory);
        EXPECT_EQ(unsaved_state(world), unsaved);
        EXPECT_EQ(database_summary(world.db, world.item_table), stored);
        EXPECT_EQ(loaded.collision.pieces().size(), colliders);
        EXPECT_FALSE(world.db.in_transaction());
    }
}

// What a child process found right after its rule returned: the inventory
// text the player must have stored and the summary of memory.
struct ChildReport {
    bool killed = false;  // by SIGKILL, as it killed itself
    std::string text;
};

// Runs `work` in a child process that kills itself with SIGKILL once `work`
// has written its report, as a crash of the server would end it.
ChildReport run_and_kill(const std::function<std::string()>& work) {
    // The parent reads until the pipe closes, then learns from waitpid how the child ended. killed
    // stays false if the pipe or the fork fails, or if the child ends any other way.
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        alarm(60);  // a child that hangs dies of SIGALRM, which fails the test
        const std::string report = work();
        std::size_t written = 0;
        // Loops because a write may take only part of the report. An error stops the loop and
        // leaves the report short.
        while (written < report.size()) {
            const ssize_t n = write(pipe_ends[1], report.data() + written, report.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        // SIGKILL cannot be caught, so the child ends without unwinding, exit handlers or closing
        // the database, as after a crash.
        raise(SIGKILL);
    }
    // Without this close, read would never see end of file while the parent itself held the pipe
    // open.
    close(pipe_ends[1]);
    ChildReport report;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) report.text.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    // child > 0 skips the wait when fork failed.
    if (child > 0 && waitpid(child, &status, 0) == child) {
        report.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    return report;
}

// Splits the child's report at its first occurrence: the stored inventory text comes before it and
// the memory summary after it.
constexpr std::string_view REPORT_SEPARATOR = "\n--- memory ---\n";

// For each move: summarize the copy, run the rule in a child killed right after it returns, then
// reopen the file and compare it with what the child held in memory.
TEST_F(ItemMoves, AServerKilledRightAfterTheRuleKeepsEveryItemOnce) {
    for (const Move& move : moves()) {
        SCOPED_TRACE(move.name);
        const std::string path = fresh_copy(move);
        // The item table is read from the shipped data, so the parent can decode rows without
        // loading a world.
        const ItemTable items = test::items_of(test::shipped_data_dir());
        std::string before;
        {
            // Scoped so this connection closes before the child opens the same file.
            Database db = test::open_test_database(path);
            before = database_summary(db, items);
        }
        const ChildReport child = run_and_kill([&] {
            Loaded loaded = load_with_alice(path);
            const Result<PlayerChange> change = move.run(loaded.world, loaded.alice, loaded.collision, ids_);
            // A refusal leaves no separator in the report, so the split check below fails and
            // prints the refusal.
            if (!change) return fmt::format("refused: {}", change.error());
            return encode_inventory_text(change->inventory, loaded.world.item_table) + std::string(REPORT_SEPARATOR) +
                   memory_summary(loaded.world, change->inventory);
        });
        // Any end other than death by SIGKILL, such as the alarm, fails the case.
        ASSERT_TRUE(child.killed) << child.text;
        const std::size_t split = child.text.find(REPORT_SEPARATOR);
        ASSERT_NE(split, std::string::npos) << child.text;

        Database db = test::open_test_database(path);
        EXPECT_EQ(stored_inventory(db), child.text.substr(0, split));
        const std::string after = database_summary(db, items);
        EXPECT_EQ(after, child.text.substr(split + REPORT_SEPARATOR.size()));
        // Moves that only move stacks must leave totals and hit points as before; the other moves
        // must change them.
        if (move.keeps_every_item) {
            EXPECT_EQ(after, before) << "a move makes and uses nothing";
        } else {
            EXPECT_NE(after, before);
        }
    }
}

}  // namespace
}  // namespace ilvo
