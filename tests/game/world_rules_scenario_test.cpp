// One player's session through the world rules on the shipped catalogues and
// a database file: gathering, building, firing bricks, dismantling, a chest,
// items on the ground and a guest's permission. The world is then saved as
// the server loop saves it, dropped, loaded again from the same file, and the
// player comes back on another plot to find everything as it was left.

#include "../support/temp_dir.h"
#include "../support/world_files.h"
#include "construction/chests.h"
#include "construction/dismantle.h"
#include "db/accounts.h"
#include "game/build_request.h"
#include "game/chest_requests.h"
#include "game/dismantle_request.h"
#include "game/gathering.h"
#include "game/ground_item_rules.h"
#include "game/machine_permissions.h"
#include "game/machine_requests.h"
#include "game/machine_save.h"
#include "game/plot_assignment.h"
#include "game/plot_pieces.h"
#include "game/production_tick.h"
#include "game/resource_node.h"
#include "game/world.h"
#include "items/inventory_text.h"
#include "scene/zone.h"
#include "sim/collision.h"
#include "skills/skills_text.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace ilvo {
namespace {

constexpr float TICK = 1.0f / 60.0f;

std::uint64_t count_of(const ItemSlots& slots, std::uint16_t item) {
    std::uint64_t total = 0;
    for (const std::optional<ItemStack>& slot : slots) {
        if (slot && slot->item == item) total += slot->qty;
    }
    return total;
}

std::optional<std::uint8_t> slot_of(const ItemSlots& slots, std::uint16_t item) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] && slots[i]->item == item) return static_cast<std::uint8_t>(i);
    }
    return std::nullopt;
}

// What a player carries and knows, as the server loop keeps it between requests.
struct Player {
    std::int64_t account = 0;
    ItemSlots inventory = ItemSlots(PLAYER_INVENTORY_SLOTS);
    SkillSet skills;

    Actor at(const Vec3& feet, float facing = 0.0f) const { return Actor{account, inventory, skills, feet, facing}; }

    // What the server loop keeps of a rule's outcome.
    void take(const PlayerChange& change) {
        inventory = change.inventory;
        if (change.skills) skills = *change.skills;
    }
};

class WorldRulesScenario : public ::testing::Test {
protected:
    World load() {
        Result<World> world = test::load_test_world(path(), spots_);
        EXPECT_TRUE(world.ok()) << world.error();
        return std::move(world).value();
    }

    std::string path() const { return (dir_.path() / "server.db").string(); }
    World& world() { return *world_; }
    std::uint16_t item(const char* id) const { return *find_item(world_->item_table, id); }
    std::uint16_t piece_type(const char* id) const { return world_->construction.piece_table.by_id.at(id); }

    // Feet on the ground of the player's plot, at plot-local (x, z).
    Vec3 on_plot(std::uint16_t plot, float x, float z) const {
        const PlotCorner& corner = world_->plot_corners[plot];
        return Vec3{corner.x + x, 0.0f, corner.z + z};
    }

    PlacedPiece build(Player& player, const Vec3& feet, const char* type, std::uint8_t ax, std::uint8_t az,
                      std::uint8_t rot = 0) {
        const Vec3 everyone[] = {feet};
        Result<BuildOutcome> built =
            build_request(world(), player.at(feet), BuildRequest{piece_type(type), ax, az, 0, rot}, collision_,
                          everyone, test::TEST_NOW);
        EXPECT_TRUE(built.ok()) << type << ": " << built.error();
        if (!built) return PlacedPiece{};
        player.take(built->player);
        return built->piece;
    }

    // Puts stacks of `item` into the kiln until its input store holds `wanted`.
    void fill_kiln(Player& player, const Vec3& feet, std::uint32_t kiln, std::uint16_t stuff, std::uint64_t wanted) {
        while (count_of(world().production.machines.at(kiln).input, stuff) < wanted) {
            const std::optional<std::uint8_t> slot = slot_of(player.inventory, stuff);
            ASSERT_TRUE(slot) << "the player ran out of " << stuff;
            Result<TransferOutcome> moved = machine_transfer_request(
                world(), player.at(feet), ContainerTransfer{kiln, ContainerArea::inventory, *slot});
            ASSERT_TRUE(moved.ok()) << moved.error();
            player.take(*moved);
        }
    }

    // Runs kiln steps until a batch is done, granting its award as the server
    // loop grants it to a connected player.
    std::optional<BatchDone> fire_until_done(Player& player, int max_ticks) {
        for (int tick = 0; tick < max_ticks; ++tick) {
            ProductionReport report = tick_production(world(), TICK);
            if (report.awards.empty()) continue;
            const BatchDone award = report.awards.front();
            if (award.account == player.account) {
                player.skills = add_xp(player.skills, award.skill, std::max(award.xp, 0.0f), test::TEST_NOW);
            }
            return award;
        }
        return std::nullopt;
    }

    // The server loop's save: the player's account row, node amounts, hit
    // points of loaded pieces and every kiln at work.
    void save_as_the_server_loop_does(const Player& player, const Vec3& feet) {
        const std::optional<SkillId> training = player.skills.training;
        const AccountSaveRow row{
            encode_inventory_text(player.inventory, world().item_table),
            encode_skills_text(fmt::format("checked {}\n", player.skills.checked), player.skills.skills),
            training ? std::optional(std::string(skill_key(*training))) : std::nullopt,
            player.account,
            feet.x,
            feet.y,
            feet.z,
            0.0f};
        const Status saved = save_players(world().db, std::span(&row, 1));
        ASSERT_TRUE(saved.ok()) << saved.error();
        save_node_amounts(world(), test::TEST_NOW);
        flush_piece_hp(world());
        save_all_machines(world());
    }

    // A clay deposit and a debris heap in the central square.
    std::vector<NodeSpot> spots_ = {NodeSpot{10.0f, 10.0f, 2.0f, 1.0f, NodeKind::clay_deposit, 0},
                                    NodeSpot{-10.0f, 10.0f, 2.0f, 1.0f, NodeKind::debris_heap, 0}};
    test::TempDir dir_;
    std::optional<World> world_;
    CollisionWorld collision_ = build_collision_world(SceneLayout{});
};

TEST_F(WorldRulesScenario, EverythingComesBackAfterARestartOnAnotherPlot) {
    ConsoleCapture console;
    world_.emplace(load());
    world().rng = 0x9E3779B97F4A7C15ull;
    Player alice;
    Result<std::int64_t> created = create_account(world().db, "Alice", PublicKey{1}, test::TEST_NOW);
    ASSERT_TRUE(created.ok()) << created.error();
    alice.account = *created;
    Result<std::int64_t> guest = create_account(world().db, "Bruno", PublicKey{2}, test::TEST_NOW);
    ASSERT_TRUE(guest.ok()) << guest.error();

    const std::uint16_t pedra = item("pedra");
    const std::uint16_t argila = item("argila");
    const std::uint16_t argamassa = item("argamassa");
    const std::uint16_t carvao = item("carvao");
    const std::uint16_t tabua = item("tabua");
    const std::uint16_t tijolo = item("tijolo_queimado");
    alice.inventory[0] = ItemStack{pedra, 50, 0, 50};
    alice.inventory[1] = ItemStack{argamassa, 20, 0, 50};
    alice.inventory[2] = ItemStack{tabua, 10, 0, 50};
    alice.inventory[3] = ItemStack{carvao, 4, 0, 50};
    alice.inventory[4] = ItemStack{item("pa"), 1, 60, 50};

    const std::optional<PlotChange> first_visit = assign_plot(world(), PlotSlot::player(alice.account));
    ASSERT_TRUE(first_visit);
    const std::uint16_t first_plot = first_visit->plot;
    load_plot_colliders(world(), first_plot, collision_, true);

    // Gather clay: one unit off the node per success.
    const Vec3 at_clay{11.0f, 0.0f, 10.0f};
    int harvests = 0;
    while (count_of(alice.inventory, argila) < 10) {
        ASSERT_LT(harvests, 12) << "the deposit holds 12";
        Result<GatherOutcome> gathered = harvest_node(world(), alice.at(at_clay), 0, test::TEST_NOW);
        ASSERT_TRUE(gathered.ok()) << gathered.error();
        EXPECT_TRUE(gathered->tool_used);
        alice.take(gathered->player);
        ++harvests;
    }
    EXPECT_EQ(world().nodes[0].amount, 12.0f - static_cast<float>(harvests));
    EXPECT_EQ(alice.skills.skills[0].xp, 2.0f * static_cast<float>(harvests));

    // Build three floors, a wall, a chest and the kiln.
    const Vec3 workbench = on_plot(first_plot, 4.0f, 4.0f);
    build(alice, workbench, "piso_pedra", 1, 1);
    build(alice, workbench, "piso_pedra", 3, 1);
    build(alice, workbench, "piso_pedra", 5, 1);
    const PlacedPiece wall = build(alice, workbench, "parede_pedra", 1, 2, 0);
    const PlacedPiece chest = build(alice, workbench, "bau_pedra", 5, 1);
    const PlacedPiece kiln = build(alice, workbench, "forno_pedra", 3, 1);
    ASSERT_EQ(world().construction.pieces_by_owner.at(alice.account).size(), 6u);
    ASSERT_TRUE(world().production.machines.contains(kiln.id));

    // Fire a batch of bricks over simulated ticks and take it out.
    ASSERT_TRUE(check_machine_access(world(), alice.at(workbench), kiln.id).ok());
    fill_kiln(alice, workbench, kiln.id, carvao, 1);
    fill_kiln(alice, workbench, kiln.id, argila, 3);
    const std::optional<BatchDone> batch = fire_until_done(alice, 41 * 60);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->account, alice.account);
    EXPECT_EQ(batch->skill, SkillId::olaria);
    EXPECT_GT(alice.skills.skills[1].xp, 0.0f);
    Result<TransferOutcome> bricks =
        machine_transfer_request(world(), alice.at(workbench), ContainerTransfer{kiln.id, ContainerArea::output, 0});
    ASSERT_TRUE(bricks.ok()) << bricks.error();
    alice.take(*bricks);
    ASSERT_EQ(count_of(alice.inventory, tijolo), 2u);

    // Start a second batch and leave it running.
    fill_kiln(alice, workbench, kiln.id, argila, 3);
    for (int tick = 0; tick < 10 * 60; ++tick) tick_production(world(), TICK);
    ASSERT_TRUE(world().production.machines.at(kiln.id).job);

    // Dismantle the wall for half its cost.
    const std::uint64_t stone_before = count_of(alice.inventory, pedra);
    const std::uint64_t mortar_before = count_of(alice.inventory, argamassa);
    Result<DismantleOutcome> dismantled = dismantle_request(world(), alice.at(workbench), wall.id, collision_);
    ASSERT_TRUE(dismantled.ok()) << dismantled.error();
    alice.take(dismantled->player);
    EXPECT_EQ(count_of(alice.inventory, pedra), stone_before + 3);
    EXPECT_EQ(count_of(alice.inventory, argamassa), mortar_before + 1);

    // Store the bricks and the planks in the chest.
    for (const std::uint16_t stored : {tijolo, tabua}) {
        Result<ChestTransferOutcome> moved = chest_transfer_request(
            world(), alice.at(workbench),
            ContainerTransfer{chest.id, ContainerArea::inventory, *slot_of(alice.inventory, stored)});
        ASSERT_TRUE(moved.ok()) << moved.error();
        alice.take(*moved);
    }
    EXPECT_EQ(count_of(world().construction.chests.at(chest.id), tijolo), 2u);

    // Drop stones on the plot and mortar on the street.
    const Vec3 on_the_plot = on_plot(first_plot, 10.0f, 10.0f);
    Result<DropOutcome> on_plot_drop =
        drop_item(world(), alice.at(on_the_plot), *slot_of(alice.inventory, pedra), collision_, test::TEST_NOW);
    ASSERT_TRUE(on_plot_drop.ok()) << on_plot_drop.error();
    alice.take(on_plot_drop->player);
    const Vec3 street = on_plot(first_plot, 42.5f, 20.0f);
    ASSERT_EQ(zone_at(street.x, street.z).kind, ZoneKind::street);
    Result<DropOutcome> street_drop =
        drop_item(world(), alice.at(street), *slot_of(alice.inventory, argamassa), collision_, test::TEST_NOW);
    ASSERT_TRUE(street_drop.ok()) << street_drop.error();
    alice.take(street_drop->player);

    // Let Bruno use Alice's machines.
    Result<bool> granted = toggle_machine_permission(world(), Actor{alice.account}, *guest);
    ASSERT_TRUE(granted.ok()) << granted.error();
    EXPECT_TRUE(*granted);

    // What the next visit must find.
    const std::vector<PlacedPiece> pieces = world().construction.pieces_by_owner.at(alice.account);
    const auto chests = world().construction.chests;
    auto machines = world().production.machines;
    for (auto& [id, machine] : machines) machine.machine_operator.reset();  // not stored
    const MachinePermissions permissions = world().production.permissions;
    std::vector<float> amounts;
    for (const ResourceNode& node : world().nodes) amounts.push_back(node.amount);
    const WorldItem plot_item = world().ground_items.at(on_plot_drop->item_id);
    const WorldItem street_item = world().ground_items.at(street_drop->item_id);
    const Player left = alice;

    save_as_the_server_loop_does(alice, workbench);
    world_.reset();
    collision_ = build_collision_world(SceneLayout{});

    // The next start: the old plot is a bot's now, so Alice lands elsewhere.
    world_.emplace(load());
    world().plot_slots[first_plot] = PlotSlot::for_bot(0);
    const std::optional<PlotChange> second_visit = assign_plot(world(), PlotSlot::player(alice.account));
    ASSERT_TRUE(second_visit);
    const std::uint16_t plot = second_visit->plot;
    ASSERT_NE(plot, first_plot);
    load_plot_colliders(world(), plot, collision_, true);

    Result<std::optional<AccountRecord>> record = find_account(world().db, "Alice");
    ASSERT_TRUE(record.ok()) << record.error();
    ASSERT_TRUE(*record);
    EXPECT_EQ(decode_inventory_text((*record)->inventory, world().item_table, PLAYER_INVENTORY_SLOTS), left.inventory);
    EXPECT_EQ(parse_skills((*record)->skills, (*record)->offline_skill, 0), left.skills);

    EXPECT_EQ(world().construction.pieces_by_owner.at(alice.account), pieces);
    for (const PlacedPiece& piece : pieces) EXPECT_TRUE(collision_.pieces().contains(piece.id)) << piece.id;
    EXPECT_EQ(world().construction.chests, chests);
    EXPECT_EQ(world().production.machines, machines);
    EXPECT_EQ(world().production.permissions, permissions);
    for (std::size_t i = 0; i < amounts.size(); ++i) EXPECT_EQ(world().nodes[i].amount, amounts[i]) << "node " << i;

    // The stones lie at the same place on the new plot, the mortar where it fell.
    EXPECT_EQ(second_visit->items, std::vector<std::uint32_t>{on_plot_drop->item_id});
    const WorldItem& stones = world().ground_items.at(on_plot_drop->item_id);
    const PlotCorner& corner = world().plot_corners[plot];
    EXPECT_EQ(stones.owner, alice.account);
    EXPECT_EQ(stones.local.x, plot_item.local.x);
    EXPECT_EQ(stones.local.z, plot_item.local.z);
    EXPECT_EQ(stones.position.x, corner.x + plot_item.local.x);
    EXPECT_EQ(stones.position.z, corner.z + plot_item.local.z);
    EXPECT_EQ(std::tie(stones.item, stones.qty, stones.quality),
              std::tie(plot_item.item, plot_item.qty, plot_item.quality));
    const WorldItem& mortar = world().ground_items.at(street_drop->item_id);
    EXPECT_EQ(mortar.owner, std::nullopt);
    EXPECT_EQ(std::tie(mortar.position.x, mortar.position.y, mortar.position.z),
              std::tie(street_item.position.x, street_item.position.y, street_item.position.z));
    EXPECT_EQ(std::tie(mortar.item, mortar.qty, mortar.quality),
              std::tie(street_item.item, street_item.qty, street_item.quality));

    // Bruno may use the kiln where it stands now, and the batch left running
    // finishes there.
    const Vec3 new_workbench = on_plot(plot, 4.0f, 4.0f);
    EXPECT_TRUE(check_machine_access(world(), Actor{*guest, {}, {}, new_workbench}, kiln.id).ok());
    EXPECT_TRUE(open_chest(world(), alice.at(new_workbench), chest.id).ok());
    ASSERT_TRUE(fire_until_done(alice, 31 * 60));
    EXPECT_EQ(count_of(world().production.machines.at(kiln.id).output, tijolo), 2u);
    EXPECT_EQ(console.texts(Stream::err), std::vector<std::string>{}) << "no save failed along the way";
}

}  // namespace
}  // namespace ilvo
