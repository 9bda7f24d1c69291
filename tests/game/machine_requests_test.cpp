// Who may use a kiln and from where, moving stacks in and out of its stores,
// and the kiln written before a transfer counts.

#include "game/machine_requests.h"
#include "../support/kiln_world.h"
#include "../support/world_files.h"
#include "game/machine_permissions.h"
#include "game/production_tick.h"
#include "items/inventory_text.h"
#include "production/machine_transfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ilvo {
namespace {

using ::testing::IsEmpty;

// A quiet NaN for the feet of one reach case. Every comparison with NaN is false, and the case
// expects such a position to be refused as too far rather than let through.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class MachineAccess : public test::KilnWorld {
protected:
    // Builds a player inventory of PLAYER_INVENTORY_SLOTS empty slots and puts each given stack at
    // its slot index. An empty list gives an all-empty inventory. Example: {{2, 50 clay}} fills
    // only slot 2.
    ItemSlots inventory_with(std::initializer_list<std::pair<std::size_t, ItemStack>> stacks) const {
        ItemSlots slots(PLAYER_INVENTORY_SLOTS);
        for (const auto& [slot, stack] : stacks) slots[slot] = stack;
        return slots;
    }

    // The actor has only an account and feet, with an empty inventory and empty skills. The piece
    // id defaults to kiln_.
    Status access(std::int64_t account, const Vec3& feet, std::optional<std::uint32_t> id = std::nullopt) {
        return check_machine_access(world(), Actor{account, {}, {}, feet}, id.value_or(kiln_));
    }

    // An allowed status maps to the empty string and a refusal to its message, so one string
    // column covers both outcomes.
    static std::string text_of(const Status& status) { return status ? "" : status.error(); }
};

// The cases sit on both sides of each boundary: 4.0 m across is allowed and 4.1 m is not, and feet
// 2.0 m above are allowed while 2.1 m above are not.
TEST_F(MachineAccess, ReachAndPermission) {
    // The pair (KILN_OWNER, GUEST) lets GUEST use KILN_OWNER's machines.
    world().production.permissions.emplace(test::KILN_OWNER, test::GUEST);
    // The kiln stands on level 1: its height is 3 m.
    const struct {
        const char* name;
        std::int64_t account;
        Vec3 feet;
        const char* refusal;  // empty: allowed
    } cases[] = {
        {"owner beside it", test::KILN_OWNER, beside_kiln(1.0f), ""},
        {"guest 3.9 m away, feet 1 m below", test::GUEST, beside_kiln(3.9f, 2.0f), ""},
        {"guest exactly 4 m away", test::GUEST, beside_kiln(4.0f), ""},
        {"guest 4.1 m away", test::GUEST, beside_kiln(4.1f, 2.0f), "Longe demais"},
        {"guest feet 2.5 m below", test::GUEST, beside_kiln(1.0f, 0.5f), "Longe demais"},
        {"guest feet exactly 2 m above", test::GUEST, beside_kiln(1.0f, 5.0f), ""},
        {"guest feet 2.1 m above", test::GUEST, beside_kiln(1.0f, 5.1f), "Longe demais"},
        {"owner on the ground floor far below", test::KILN_OWNER, beside_kiln(0.0f, -0.5f), "Longe demais"},
        {"owner at a NaN position", test::KILN_OWNER, Vec3{NaN, 3.0f, NaN}, "Longe demais"},
        {"stranger beside it", test::STRANGER, beside_kiln(1.0f),
         "Só o dono (ou quem ele autorizou) pode usar esta máquina"},
        {"stranger far away: permission is checked first", test::STRANGER, beside_kiln(100.0f),
         "Só o dono (ou quem ele autorizou) pode usar esta máquina"},
    };
    // Each case is its own EXPECT, tagged with its name. The stranger at 100 m gets the permission
    // refusal, not the distance one, so permission is checked before reach.
    for (const auto& c : cases) EXPECT_EQ(text_of(access(c.account, c.feet)), c.refusal) << c.name;
}

TEST_F(MachineAccess, PermissionGoesOneWay) {
    // The owner allowing GUEST does not let the owner use GUEST's machines.
    world().production.permissions.emplace(test::GUEST, test::KILN_OWNER);
    // The guest stands 1 m away, inside reach, so only permission can refuse. In the pair, the
    // first account grants and the second receives.
    EXPECT_EQ(text_of(access(test::GUEST, beside_kiln(1.0f))),
              "Só o dono (ou quem ele autorizou) pode usar esta máquina");
}

// Every case expects the same refusal: the absent owner's kiln, for both the owner and a permitted
// guest, a chest, and an id that no piece has.
TEST_F(MachineAccess, KilnMustBeLoaded) {
    world().production.permissions.emplace(test::ABSENT_OWNER, test::GUEST);
    const struct {
        const char* name;
        std::int64_t account;
        std::uint32_t id;
    } cases[] = {
        {"the owner's kiln while the owner is away", test::ABSENT_OWNER, away_},
        {"the same kiln for a permitted guest", test::GUEST, away_},
        {"a chest", test::KILN_OWNER, chest_},
        {"an id no piece has", test::KILN_OWNER, 9999},
    };
    for (const auto& c : cases) {
        // The actor stands at the loaded kiln, not at these pieces, yet the refusal is always the
        // loading one and never the reach one.
        EXPECT_EQ(text_of(access(c.account, beside_kiln(0.0f), c.id)), "Esta máquina não está carregada") << c.name;
    }
}

TEST_F(MachineAccess, LoadedKilnFollowsItsOwnersPlot) {
    // Empties the owner's old slot and gives the owner slot 200. The loaded kiln's position
    // follows the slot its owner holds now.
    world().plot_slots[test::OWNER_PLOT] = PlotSlot{};
    world().plot_slots[200] = PlotSlot::player(test::KILN_OWNER);
    const PlotCorner& corner = world().plot_corners[200];
    // A point 10 m and 12 m from slot 200's corner is in reach of the kiln there. The spot beside
    // the kiln's old place is now too far.
    EXPECT_EQ(text_of(access(test::KILN_OWNER, Vec3{corner.x + 10.0f, 3.0f, corner.z + 12.0f})), "");
    EXPECT_EQ(text_of(access(test::KILN_OWNER, beside_kiln(0.0f))), "Longe demais");
}

// Four slots each, as the stone kiln has.
struct KilnStores {
    ItemSlots input = ItemSlots(4);
    ItemSlots output = ItemSlots(4);
};

// Mode 0 moves an inventory slot into the input store. Mode 1 takes an input-store slot into the
// inventory, and mode 2 takes an output-store slot.
TEST_F(MachineAccess, TransfersThatMoveAStack) {
    const std::uint16_t argila = item("argila");
    const std::uint16_t carvao = item("carvao");
    const std::uint16_t tijolo = item("tijolo_queimado");
    // Three slots of coal and 30 clay: room for 20 more clay of that quality.
    ItemSlots crowded(4, ItemStack{carvao, 50, 0, 50});
    // Slots 0 to 2 hold 50 coal each and slot 3 holds 30 clay. A deposit of 50 clay of the same
    // quality can only top slot 3 up to 50: 20 move and 30 stay in inventory slot 2.
    crowded[3] = ItemStack{argila, 30, 0, 50};
    // These are the expected input stores: slot 3 topped up to 50, or slot 3 emptied when its 30
    // clay are taken.
    ItemSlots crowded_topped = crowded;
    crowded_topped[3]->qty = 50;
    ItemSlots crowded_emptied = crowded;
    crowded_emptied[3].reset();
    const ItemSlots bricks_out{std::nullopt, ItemStack{tijolo, 2, 0, 61}, std::nullopt, std::nullopt};
    const ItemSlots empty(4);

    const struct {
        const char* name;
        KilnStores before;
        ItemSlots inventory;
        std::uint8_t mode;
        std::uint8_t slot;
        const char* notice;
        KilnStores after;
        ItemSlots inventory_after;
    } cases[] = {
        {"50 into room for 20",
         {crowded, empty},
         inventory_with({{2, {argila, 50, 0, 50}}}),
         0,
         2,
         "No forno: 20 Argila",
         {crowded_topped, empty},
         inventory_with({{2, {argila, 30, 0, 50}}})},
        {"from the input store",
         {crowded, empty},
         inventory_with({}),
         1,
         3,
         "+30 Argila do forno",
         {crowded_emptied, empty},
         inventory_with({{0, {argila, 30, 0, 50}}})},
        {"from the output store",
         {empty, bricks_out},
         inventory_with({}),
         2,
         1,
         "+2 Tijolo queimado do forno",
         {},
         inventory_with({{0, {tijolo, 2, 0, 61}}})},
    };
    for (const auto& c : cases) {
        MachineState& state = machine(kiln_);
        state.input = c.before.input;
        state.output = c.before.output;
        // A running job and a waiting status are set before each case. A transfer must leave both
        // exactly as they were in the copy below.
        state.job = KilnJob{test::KILN_OWNER, 20.0f, 2, recipe("tijolo_forno_pedra"), 50};
        state.status = "Esperando: 1 Carvão";
        const MachineState before = state;

        // ContainerArea is built from the raw mode byte, so the refused cases can also send a byte
        // that names no area, such as 3.
        Result<TransferOutcome> outcome =
            machine_transfer_request(world(), Actor{test::KILN_OWNER, c.inventory, SkillSet{}, beside_kiln(1.0f)},
                                     ContainerTransfer{kiln_, ContainerArea{c.mode}, c.slot});
        ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error();
        EXPECT_EQ(outcome->notice, c.notice) << c.name;
        EXPECT_EQ(outcome->inventory, c.inventory_after) << c.name;
        const MachineState& after = machine(kiln_);
        EXPECT_EQ(after.input, c.after.input) << c.name;
        EXPECT_EQ(after.output, c.after.output) << c.name;
        EXPECT_EQ(after.job, before.job) << c.name;
        EXPECT_EQ(after.status, before.status) << c.name;
    }
}

TEST_F(MachineAccess, RefusedTransfers) {
    const std::uint16_t argila = item("argila");
    const std::uint16_t tijolo = item("tijolo_queimado");
    const std::uint16_t pedra = item("pedra");
    const ItemSlots full(4, ItemStack{argila, 50, 0, 50});
    const ItemSlots bricks_out{ItemStack{tijolo, 2, 0, 61}, std::nullopt, std::nullopt, std::nullopt};
    // Every inventory slot holds 50 stone, so the 2 bricks taken from the output have nowhere to
    // go.
    const ItemSlots full_inventory(PLAYER_INVENTORY_SLOTS, ItemStack{pedra, 50, 0, 50});
    const ItemSlots empty(4);

    // Stone is refused as unused even though the store is also full, so that check comes first.
    // Empty slots and slots past the end of the inventory or a store all give "Espaço vazio".
    const struct {
        const char* name;
        KilnStores stores;
        ItemSlots inventory;
        std::uint8_t mode;
        std::uint8_t slot;
        const char* refusal;
    } cases[] = {
        {"an item no recipe of this kiln uses, before the room check",
         {full, empty},
         inventory_with({{0, {pedra, 5, 0, 50}}}),
         0,
         0,
         "O forno não usa Pedra"},
        {"no room for clay of another quality",
         {full, empty},
         inventory_with({{0, {argila, 5, 0, 90}}}),
         0,
         0,
         "A máquina está cheia"},
        {"an empty inventory slot", {}, inventory_with({}), 0, 3, "Espaço vazio"},
        {"an inventory slot beyond the inventory", {}, inventory_with({}), 0, 30, "Espaço vazio"},
        {"an empty input slot", {}, inventory_with({}), 1, 0, "Espaço vazio"},
        {"an empty output slot", {}, inventory_with({}), 2, 0, "Espaço vazio"},
        {"an output slot beyond the store", {empty, bricks_out}, inventory_with({}), 2, 4, "Espaço vazio"},
        {"into a full inventory", {empty, bricks_out}, full_inventory, 2, 0, "Inventário cheio"},
        {"mode 3", {full, bricks_out}, inventory_with({{0, {argila, 5, 0, 50}}}), 3, 0, "Pedido inválido"},
    };
    for (const auto& c : cases) {
        MachineState& state = machine(kiln_);
        state.input = c.stores.input;
        state.output = c.stores.output;
        const MachineState before = state;
        Result<TransferOutcome> outcome =
            machine_transfer_request(world(), Actor{test::KILN_OWNER, c.inventory, SkillSet{}, beside_kiln(1.0f)},
                                     ContainerTransfer{kiln_, ContainerArea{c.mode}, c.slot});
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.refusal) << c.name;
        EXPECT_EQ(machine(kiln_), before) << c.name;
    }
}

// A deposit sets the operator to the depositor, with factors taken from their skills. Taking items
// out leaves the operator as it was.
TEST_F(MachineAccess, DepositMakesThePlayerTheOperatorAndTakingDoesNot) {
    world().production.permissions.emplace(test::KILN_OWNER, test::GUEST);
    SkillSet guest_skills;
    guest_skills.skills[1].xp = 200.0f;  // olaria level 10: factor 10 / 40
    guest_skills.skills[3].xp = 600.0f;  // carpintaria level 20: factor 20 / 50
    const ItemSlots inventory = inventory_with({{0, {item("argila"), 3, 0, 60}}, {1, {item("carvao"), 1, 0, 60}}});

    Result<TransferOutcome> first =
        machine_transfer_request(world(), Actor{test::GUEST, inventory, guest_skills, beside_kiln(1.0f)},
                                 ContainerTransfer{kiln_, ContainerArea::inventory, 0});
    ASSERT_TRUE(first.ok()) << first.error();
    // Skills with no xp give factor 0. Indexes 0 and 2 are zero, index 1 is 10 / 40 = 0.25 and
    // index 3 is 20 / 50 = 0.4.
    const MachineOperator expected{test::GUEST, {0.0f, 0.25f, 0.0f, 0.4f}};
    EXPECT_EQ(machine(kiln_).machine_operator, expected);

    // The owner taking something back leaves the guest as the operator.
    Result<TransferOutcome> taken =
        machine_transfer_request(world(), Actor{test::KILN_OWNER, inventory_with({}), SkillSet{}, beside_kiln(1.0f)},
                                 ContainerTransfer{kiln_, ContainerArea::store, 0});
    // The owner took input slot 0, the guest's 3 clay, into an empty inventory.
    ASSERT_TRUE(taken.ok()) << taken.error();
    EXPECT_EQ(machine(kiln_).machine_operator, expected);

    // Putting that clay back makes the owner the operator. The owner's empty SkillSet gives
    // all-zero factors, so the factors come from each new depositor.
    Result<TransferOutcome> back =
        machine_transfer_request(world(), Actor{test::KILN_OWNER, taken->inventory, SkillSet{}, beside_kiln(1.0f)},
                                 ContainerTransfer{kiln_, ContainerArea::inventory, 0});
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(machine(kiln_).machine_operator->account, test::KILN_OWNER);
    EXPECT_EQ(machine(kiln_).machine_operator->skill_factors, (std::array<float, SKILL_COUNT>{}));
}

// The next batch carries the account of whoever last deposited, and a quality built from that
// depositor's factors; its award goes to the same account.
TEST_F(MachineAccess, GuestsDepositGivesTheNextBatchToTheGuest) {
    world().production.permissions.emplace(test::KILN_OWNER, test::GUEST);
    SkillSet guest_skills;
    guest_skills.skills[1].xp = 200.0f;  // olaria factor 0.25
    ItemSlots inventory = inventory_with({{0, {item("argila"), 3, 0, 60}}, {1, {item("carvao"), 1, 0, 60}}});
    for (const std::uint8_t slot : {0, 1}) {
        Result<TransferOutcome> moved =
            machine_transfer_request(world(), Actor{test::GUEST, inventory, guest_skills, beside_kiln(1.0f)},
                                     ContainerTransfer{kiln_, ContainerArea::inventory, slot});
        ASSERT_TRUE(moved.ok()) << moved.error();
        inventory = moved->inventory;
    }

    // One tick of a sixtieth of a second starts the batch from the deposited clay and coal.
    tick_production(world(), 1.0f / 60.0f);
    ASSERT_TRUE(machine(kiln_).job);
    EXPECT_EQ(machine(kiln_).job->operator_account, test::GUEST);
    // round((60 - 50) x 0.1 + 60 x (0.25 x 0.3 + 0.85)) = round(1 + 55.5)
    EXPECT_EQ(machine(kiln_).job->quality, 57);

    // Forcing the remaining time to zero lets the next tick finish the batch. That tick must give
    // exactly one award, to the guest.
    machine(kiln_).job->remaining = 0.0f;
    const ProductionReport report = tick_production(world(), 1.0f / 60.0f);
    ASSERT_EQ(report.awards.size(), 1u);
    EXPECT_EQ(report.awards[0].account, test::GUEST);
}

// Each refusal through the transfer rule gives the same message as check_machine_access. The kiln
// is compared once, after all of them.
TEST_F(MachineAccess, RefusedAccessMovesNothing) {
    const ItemSlots inventory = inventory_with({{0, {item("argila"), 3, 0, 60}}});
    const MachineState before = machine(kiln_);
    const struct {
        const char* name;
        std::int64_t account;
        Vec3 feet;
        std::uint32_t id;
        const char* refusal;
    } cases[] = {
        {"stranger", test::STRANGER, beside_kiln(1.0f), kiln_,
         "Só o dono (ou quem ele autorizou) pode usar esta máquina"},
        {"too far", test::KILN_OWNER, beside_kiln(5.0f), kiln_, "Longe demais"},
        {"not loaded", test::ABSENT_OWNER, beside_kiln(1.0f), away_, "Esta máquina não está carregada"},
        {"a chest", test::KILN_OWNER, beside_kiln(1.0f), chest_, "Esta máquina não está carregada"},
    };
    for (const auto& c : cases) {
        Result<TransferOutcome> outcome =
            machine_transfer_request(world(), Actor{c.account, inventory, SkillSet{}, c.feet},
                                     ContainerTransfer{c.id, ContainerArea::inventory, 0});
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.refusal) << c.name;
    }
    EXPECT_EQ(machine(kiln_), before);
}

// The input store is already in the database when the request returns. A request whose write fails
// is refused and leaves the kiln as it was.
TEST_F(MachineAccess, TransferIsWrittenBeforeItCounts) {
    const ItemSlots inventory = inventory_with({{4, {item("argila"), 3, 0, 60}}});
    Result<TransferOutcome> moved =
        machine_transfer_request(world(), Actor{test::KILN_OWNER, inventory, SkillSet{}, beside_kiln(1.0f)},
                                 ContainerTransfer{kiln_, ContainerArea::inventory, 4});
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(stored_stores().at(kiln_), encode_inventory_text(machine(kiln_).input, world().item_table));

    // A transfer the database refuses is refused: otherwise the items would
    // be in the kiln only until the next restart.
    test::refuse_writes(world().db, "chest_items", "INSERT", "1");
    const MachineState before = machine(kiln_);
    // The failed write prints nothing; the refusal reaches the caller only through the returned
    // error.
    ConsoleCapture capture;
    const ItemSlots coal = inventory_with({{0, {item("carvao"), 1, 0, 60}}});
    Result<TransferOutcome> refused =
        machine_transfer_request(world(), Actor{test::KILN_OWNER, coal, SkillSet{}, beside_kiln(1.0f)},
                                 ContainerTransfer{kiln_, ContainerArea::inventory, 0});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Erro ao salvar: refused by test");
    EXPECT_EQ(machine(kiln_), before);
    EXPECT_THAT(capture.lines(), IsEmpty());
}

// A station's allowed inputs are the items its recipes use: clay and coal for the stone kiln, wood
// for the wooden kiln, and an empty set for the stone chest.
TEST_F(MachineAccess, AllowedInputsAreTheStationsRecipeInputs) {
    const std::set<std::uint16_t> stone = allowed_inputs(world().production.recipes, "forno_pedra");
    EXPECT_EQ(stone, (std::set<std::uint16_t>{item("argila"), item("carvao")}));
    EXPECT_EQ(allowed_inputs(world().production.recipes, "forno_madeira"), std::set<std::uint16_t>{item("madeira")});
    EXPECT_THAT(allowed_inputs(world().production.recipes, "bau_pedra"), IsEmpty());
}

}  // namespace
}  // namespace ilvo
