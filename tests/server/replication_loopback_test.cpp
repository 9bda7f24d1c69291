// Two players logged in over ENet on loopback: what one of them drops,
// builds and puts into a kiln reaches the other while he stands near, and
// stops reaching him once he walks away. The server ticks on the test's
// thread, so the test can place the second player where it wants him.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "../support/session_driver.h"
#include "game/plot_pieces.h"
#include "net/enet_client.h"
#include "server_fixture.h"
#include "session/requests.h"

namespace ilvo::test {
namespace {

constexpr ClientId ANA = 7;
constexpr ClientId BRUNO = 8;
// Every wait is bounded: enough ticks for two item and two plot passes.
constexpr int MAX_TICKS = 400;

class ReplicationLoopback : public ServerTest {
protected:
    void SetUp() override {
        ServerConfig config = this->config();
        config.port = 0;
        config.test_kit = true;
        ServerDeps deps = this->deps();
        deps.open_connections = enet_connections_on(IpAddress::v4(127, 0, 0, 1));
        Result<std::unique_ptr<Server>> started = start_server(config, std::move(deps));
        ASSERT_TRUE(started.ok()) << started.error();
        server_ = std::move(*started);
        const std::uint16_t port = server_->connections->bound_port().value_or(0);
        ana_ = session(ANA, "Ana", 1, port);
        bruno_ = session(BRUNO, "Bruno", 2, port);
        ASSERT_TRUE(until([&] {
            return ana_->state().phase == SessionPhase::InGame && bruno_->state().phase == SessionPhase::InGame;
        }));
    }

    std::unique_ptr<TestSession> session(ClientId id, const char* name, std::uint8_t key, std::uint16_t port) {
        Result<std::unique_ptr<EnetClient>> link =
            EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, port}, id, name);
        EXPECT_TRUE(link.ok()) << link.error();
        return std::make_unique<TestSession>(std::move(*link), name, key_of(key));
    }

    // One tick, a frame of each player and a short wait for the packets.
    bool step() {
        clock_->advance(TICK_DURATION);
        run_tick(*server_);
        const bool framed = ana_->frame().ok() && bruno_->frame().ok();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return framed;
    }

    // Steps until `done` holds, at most MAX_TICKS of them.
    bool until(const std::function<bool()>& done) {
        for (int tick = 0; tick < MAX_TICKS; ++tick) {
            if (done()) return true;
            if (!step()) return false;
        }
        return done();
    }

    PlayerSlot& slot_of(ClientId client) { return server_->players.slots[server_->players.logged_in.at(client)]; }

    std::uint8_t inventory_slot(const char* item) {
        const std::uint16_t index = *find_item(server_->world.item_table, item);
        const ItemSlots& inventory = ana_->state().inventory;
        for (std::size_t i = 0; i < inventory.size(); ++i) {
            if (inventory[i] && inventory[i]->item == index) return static_cast<std::uint8_t>(i);
        }
        ADD_FAILURE() << "Ana holds no " << item;
        return 0;
    }

    // Ana's request, past her cooldowns.
    void ana_sends(const std::function<void(ClientState&)>& send) {
        clock_->advance(std::chrono::milliseconds(300));
        send(ana_->state());
    }

    std::optional<std::uint32_t> ground_item_of(const char* item) const {
        const std::uint16_t index = *find_item(server_->world.item_table, item);
        for (const auto& [id, ground] : server_->world.ground_items) {
            if (ground.item == index) return id;
        }
        return std::nullopt;
    }

    std::optional<std::uint32_t> piece_of(std::uint16_t plot, const char* kind) const {
        const std::uint16_t type = server_->world.construction.piece_table.by_id.at(kind);
        for (const PlacedPiece& piece : plot_pieces_at_slot(server_->world, plot)) {
            if (piece.type == type) return piece.id;
        }
        return std::nullopt;
    }

    bool bruno_holds_piece(std::uint16_t plot, std::uint32_t id) const {
        const auto loaded = bruno_->state().plot_pieces.find(plot);
        return loaded != bruno_->state().plot_pieces.end() && loaded->second.contains(id);
    }

    // Ana's notices, for a failure's message.
    std::string notices() const {
        std::string texts;
        for (const auto& notice : ana_->state().notices) texts += notice.text + "; ";
        return texts;
    }

    std::unique_ptr<TestSession> ana_;
    std::unique_ptr<TestSession> bruno_;
};

TEST_F(ReplicationLoopback, TheSecondPlayerSeesTheFirstOnesWorkUntilHeWalksAway) {
    const std::uint16_t plot = *find_occupant_slot(server_->world.plot_slots, PlotSlot::player(*slot_of(ANA).account));
    const PlotCorner corner = server_->world.plot_corners[plot];
    // Bruno comes over: beside Ana's kiln-to-be, with her permission.
    MoveState beside_kiln = slot_of(ANA).pose;
    beside_kiln.x = corner.x + 24.5f;
    beside_kiln.z = corner.z + 23.0f;
    slot_of(BRUNO).pose = beside_kiln;
    slot_of(BRUNO).plot_refresh = true;
    // Floors take mortar, which the test kit does not hold.
    give(server_->players.logged_in.at(ANA), "argamassa", 20);

    // A dropped stack.
    ana_sends([&](ClientState& state) { send_drop_stack(state, inventory_slot("argila")); });
    ASSERT_TRUE(until([&] { return ground_item_of("argila").has_value(); }));
    const std::uint32_t dropped = *ground_item_of("argila");
    ASSERT_TRUE(until([&] { return bruno_->state().ground_items.contains(dropped); }));

    // A floor, then a kiln on it.
    const std::uint16_t floor_type = server_->world.construction.piece_table.by_id.at("piso_pedra");
    const std::uint16_t kiln_type = server_->world.construction.piece_table.by_id.at("forno_pedra");
    ana_sends([&](ClientState& state) { send_place_piece(state, BuildRequest{floor_type, 21, 23, 0, 0}); });
    ASSERT_TRUE(until([&] { return piece_of(plot, "piso_pedra").has_value(); })) << notices();
    const std::uint32_t floor = *piece_of(plot, "piso_pedra");
    ASSERT_TRUE(until([&] { return bruno_holds_piece(plot, floor); }));
    ana_sends([&](ClientState& state) { send_place_piece(state, BuildRequest{kiln_type, 21, 23, 0, 0}); });
    ASSERT_TRUE(until([&] { return piece_of(plot, "forno_pedra").has_value(); }));
    const std::uint32_t kiln = *piece_of(plot, "forno_pedra");
    ASSERT_TRUE(until([&] { return bruno_holds_piece(plot, kiln); }));

    // Bruno opens the kiln; Ana's clay in it shows on his panel.
    ana_sends([&](ClientState& state) { send_toggle_permission(state, server_->players.logged_in.at(BRUNO)); });
    ASSERT_TRUE(until([&] { return server_->world.production.permissions.size() == 1; }));
    send_open_container(bruno_->state(), kiln);
    ASSERT_TRUE(until([&] { return bruno_->state().machine_view.has_value(); }));
    ana_sends(
        [&](ClientState& state) { send_move_stack(state, kiln, ContainerArea::inventory, inventory_slot("argila")); });
    ASSERT_TRUE(until([&] {
        const std::optional<MachineView>& view = bruno_->state().machine_view;
        return view && view->input[0].has_value();
    }));

    // Bruno walks away: the item and the plot leave him at their next passes.
    slot_of(BRUNO).pose.x += 1000.0f;
    ASSERT_TRUE(until([&] {
        return !bruno_->state().ground_items.contains(dropped) && !bruno_->state().plot_pieces.contains(plot);
    }));
    // And what Ana does now does not reach him.
    ana_sends([&](ClientState& state) { send_drop_stack(state, inventory_slot("pedra")); });
    ana_sends([&](ClientState& state) { send_place_piece(state, BuildRequest{floor_type, 17, 17, 0, 0}); });
    ASSERT_TRUE(until(
        [&] { return ground_item_of("pedra").has_value() && plot_pieces_at_slot(server_->world, plot).size() == 3; }));
    // Two item passes and two plot passes later.
    for (int tick = 0; tick < 61; ++tick) ASSERT_TRUE(step());
    EXPECT_FALSE(bruno_->state().ground_items.contains(*ground_item_of("pedra")));
    EXPECT_FALSE(bruno_->state().plot_pieces.contains(plot));
    EXPECT_TRUE(ana_->state().ground_items.contains(*ground_item_of("pedra"))) << "Ana, beside it, sees it";
}

}  // namespace
}  // namespace ilvo::test
