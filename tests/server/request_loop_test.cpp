// The client's own session against the server's tick: a player logs in with
// the test kit on, gathers, drops and picks up, crafts by hand what building needs, builds,
// and uses a chest and a kiln; each tick hands back what its rules changed for
// the other players.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../support/session_driver.h"
#include "main/session/requests.h"
#include "server/tick.h"
#include "server_fixture.h"

namespace ilvo::test {
namespace {

constexpr ClientId ANA_CLIENT = 1;
constexpr ClientId BRUNO_CLIENT = 2;
// The longest hand job below: 4 units of 5 s.
constexpr int MAX_WORK_TICKS = 4 * 300 + 10;

class RequestLoopTest : public ServerTest {
protected:
    void SetUp() override {
        ServerConfig with_kit = config();
        with_kit.test_kit = true;
        start(with_kit);
        bruno_ = &joined_client(BRUNO_CLIENT, "bruno");
        auto connection = std::make_unique<FakeClient>(network(), ANA_CLIENT, "ana");
        session_ = std::make_unique<TestSession>(std::move(connection), "ana", key_of(1));
        const bool in_game = session_->run_until([&] { return client().phase == SessionPhase::InGame; }, 20,
                                                 [&] { run_tick(*server_); });
        ASSERT_TRUE(in_game);
        ASSERT_TRUE(server_->players.logged_in.contains(ANA_CLIENT));
        ana_ = server_->players.logged_in.at(ANA_CLIENT);
        plot_ = *find_occupant_slot(server_->world.plot_slots, PlotSlot::player(*ana().account));
        received(*bruno_);
    }

    ClientState& client() { return session_->state(); }
    PlayerSlot& ana() { return server_->players.slots[ana_]; }

    // The request leaves, one tick runs, the answers arrive.
    Tick exchange(const std::function<void(ClientState&)>& send) {
        send(client());
        EXPECT_TRUE(session_->frame());
        Tick tick = run_tick(*server_);
        EXPECT_TRUE(session_->frame());
        // Past the building cooldown before the next request.
        clock_->advance(std::chrono::milliseconds(200));
        return tick;
    }

    std::string last_notice() const {
        return session_->state().notices.empty() ? std::string() : session_->state().notices.back().text;
    }

    std::uint32_t held(const char* item) const {
        const std::uint16_t index = *find_item(server_->world.item_table, item);
        std::uint32_t total = 0;
        for (const std::optional<ItemStack>& stack : session_->state().inventory) {
            if (stack && stack->item == index) total += stack->qty;
        }
        return total;
    }

    std::uint8_t slot_of(const char* item) const {
        const std::uint16_t index = *find_item(server_->world.item_table, item);
        for (std::size_t i = 0; i < session_->state().inventory.size(); ++i) {
            const std::optional<ItemStack>& stack = session_->state().inventory[i];
            if (stack && stack->item == index) return static_cast<std::uint8_t>(i);
        }
        ADD_FAILURE() << "no " << item;
        return 0;
    }

    // Crafts `count` units by hand and waits for the job to end.
    void craft(const char* recipe, std::uint16_t count) {
        const std::uint16_t index = server_->world.production.recipes.by_id.at(recipe);
        exchange([&](ClientState& state) { send_work(state, index, count); });
        ASSERT_TRUE(client().work_status.has_value()) << last_notice();
        const bool done = session_->run_until([&] { return !client().work_status.has_value(); }, MAX_WORK_TICKS,
                                              [&] { run_tick(*server_); });
        ASSERT_TRUE(done) << recipe;
    }

    // Places a piece from the plot's spawn; the piece as the tick changed it.
    PlacedPiece place(const char* kind, std::uint8_t ax, std::uint8_t az) {
        const std::uint16_t type = server_->world.construction.piece_table.by_id.at(kind);
        const Tick tick = exchange([&](ClientState& state) {
            send_place_piece(state, BuildRequest{type, ax, az, 0, 0});
        });
        EXPECT_EQ(tick.changes.pieces_changed.size(), 1u) << kind << ": " << last_notice();
        if (tick.changes.pieces_changed.size() != 1) return PlacedPiece{};
        EXPECT_EQ(tick.changes.pieces_changed[0].first, plot_);
        EXPECT_EQ(tick.changes.pieces_changed[0].second.type, type);
        return tick.changes.pieces_changed[0].second;
    }

    std::unique_ptr<TestSession> session_;
    FakeClient* bruno_ = nullptr;
    std::uint16_t ana_ = 0;
    std::uint16_t plot_ = 0;
};

TEST_F(RequestLoopTest, ATestKitPlayerGathersCraftsBuildsAndUsesChestAndKiln) {
    // Gather by hand at the stone deposit.
    const PlotCorner& corner = server_->world.plot_corners[plot_];
    ana().pose = MoveState{10.0f, EYE_HEIGHT, 12.5f, 0.0f};
    exchange([](ClientState& state) { send_interact(state, InteractTarget::resource_node, 0); });
    // The kit's 150 stones and what the deposit gave.
    EXPECT_GT(held("pedra"), 150u) << last_notice();

    // Drop a stack and pick it up again, once the bare-handed work allows.
    clock_->advance(BARE_HANDS_COOLDOWN);
    const std::uint32_t clay = held("argila");
    const Tick dropped = exchange([&](ClientState& state) { send_drop_stack(state, slot_of("argila")); });
    EXPECT_EQ(last_notice(), "Item largado no chão");
    ASSERT_EQ(dropped.changes.items_changed.size(), 1u);
    const std::uint32_t item = dropped.changes.items_changed[0];
    EXPECT_TRUE(server_->world.ground_items.contains(item));
    EXPECT_LT(held("argila"), clay);
    const Tick picked = exchange([&](ClientState& state) { send_interact(state, InteractTarget::ground_item, item); });
    EXPECT_EQ(picked.changes.items_removed, std::vector<std::uint32_t>{item});
    EXPECT_EQ(held("argila"), clay);

    // Mortar, an axe and planks by hand, from the kit's materials.
    exchange([](ClientState& state) { send_request(state, TeleportHome{}); });
    EXPECT_EQ(last_notice(), "Teleportado para o seu lote");
    EXPECT_FLOAT_EQ(ana().pose.x, corner.x + 20.0f);
    craft("argamassa", 4);
    EXPECT_EQ(held("argamassa"), 8u);
    craft("machado", 1);
    craft("tabua", 1);
    EXPECT_EQ(held("tabua"), 2u);

    // Floors, a chest and a kiln.
    const PlacedPiece floor = place("piso_pedra", 17, 17);
    EXPECT_TRUE(last_notice().starts_with("Construído: Piso de pedra (qualidade ")) << last_notice();
    place("piso_pedra", 17, 23);
    const PlacedPiece chest = place("bau_pedra", 17, 23);
    place("piso_pedra", 21, 23);
    const PlacedPiece kiln = place("forno_pedra", 21, 23);
    EXPECT_NE(floor.id, 0u);

    // The chest: open, then a stack into it.
    exchange([&](ClientState& state) { send_open_container(state, chest.id); });
    ASSERT_TRUE(client().chest_view.has_value()) << last_notice();
    EXPECT_EQ(client().chest_view->piece_id, chest.id);
    const std::uint32_t bricks = held("tijolo_recuperado");
    exchange([&](ClientState& state) {
        send_move_stack(state, chest.id, ContainerArea::inventory, slot_of("tijolo_recuperado"));
    });
    EXPECT_LT(held("tijolo_recuperado"), bricks);
    EXPECT_TRUE(std::any_of(client().chest_view->contents.begin(), client().chest_view->contents.end(),
                            [](const std::optional<ItemStack>& stack) { return stack.has_value(); }));

    // The kiln: open, then clay into it; the tick marks it touched.
    exchange([&](ClientState& state) { send_open_container(state, kiln.id); });
    ASSERT_TRUE(client().machine_view.has_value()) << last_notice();
    EXPECT_EQ(ana().open_machine, kiln.id);
    const Tick fed = exchange(
        [&](ClientState& state) { send_move_stack(state, kiln.id, ContainerArea::inventory, slot_of("argila")); });
    EXPECT_EQ(fed.changes.machines_touched, std::vector<std::uint32_t>{kiln.id});
    const ItemSlots& input = server_->world.production.machines.at(kiln.id).input;
    EXPECT_TRUE(std::any_of(input.begin(), input.end(), [](const std::optional<ItemStack>& s) {
        return s.has_value();
    })) << last_notice();

    // Nothing of Ana's answers went to Bruno.
    EXPECT_TRUE(received(*bruno_).empty());
}

}  // namespace
}  // namespace ilvo::test
