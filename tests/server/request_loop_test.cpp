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

#include "../support/polling.h"
#include "../support/session_driver.h"
#include "net/enet_client.h"
#include "server/tick/tick.h"
#include "server_fixture.h"
#include "session/requests.h"

namespace ilvo::test {
namespace {

constexpr ClientId ANA_CLIENT = 1;
constexpr ClientId BRUNO_CLIENT = 2;
// Every wait below is bounded in time.
constexpr std::chrono::seconds PUMP_LIMIT{20};

enum class Link { InMemory, Udp };

void append(TickChanges& into, const TickChanges& from) {
    const auto add = [](auto& to, const auto& more) { to.insert(to.end(), more.begin(), more.end()); };
    add(into.items_changed, from.items_changed);
    add(into.items_removed, from.items_removed);
    add(into.pieces_changed, from.pieces_changed);
    add(into.pieces_removed, from.pieces_removed);
    add(into.machines_touched, from.machines_touched);
}

// The server is ticked here, on the test's thread, over the in-memory layer
// or ENet on 127.0.0.1.
class RequestLoopTest : public ServerTest, public ::testing::WithParamInterface<Link> {
protected:
    void SetUp() override {
        ServerConfig with_kit = config();
        with_kit.test_kit = true;
        ServerDeps link = deps();
        if (GetParam() == Link::Udp) {
            with_kit.port = 0;
            link.open_connections = enet_connections_on(IpAddress::v4(127, 0, 0, 1));
        }
        Result<std::unique_ptr<Server>> started = start_server(with_kit, std::move(link));
        ASSERT_TRUE(started.ok()) << started.error();
        server_ = std::move(*started);
        port_ = server_->connections->bound_port().value_or(0);

        session_ = session(ANA_CLIENT, "ana", key_of(1));
        ASSERT_TRUE(settle(*session_));
        ana_ = server_->players.logged_in.at(ANA_CLIENT);
        plot_ = *find_occupant_slot(server_->world.plot_slots, PlotSlot::player(*ana().account));
        bruno_ = session(BRUNO_CLIENT, "bruno", key_of(2));
        ASSERT_TRUE(settle(*bruno_));
        pump_until(*session_, [&] { return session_->state().player_infos.contains(bruno_slot()); });
    }

    std::unique_ptr<TestSession> session(ClientId id, const std::string& name, const SigningKey& key) {
        std::unique_ptr<ClientConnection> connection;
        if (GetParam() == Link::InMemory) {
            connection = std::make_unique<FakeClient>(network(), id, name);
        } else {
            Result<std::unique_ptr<EnetClient>> enet =
                EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, port_}, id, name);
            EXPECT_TRUE(enet.ok()) << enet.error();
            if (enet) connection = std::move(*enet);
        }
        return std::make_unique<TestSession>(std::move(connection), name, key);
    }

    // Logged in, with the last notice of the join read.
    bool settle(TestSession& player) {
        return pump_until(player, [&] {
            return player.state().phase == SessionPhase::InGame && !player.state().notices.empty() &&
                   player.state().notices.back().text.starts_with("Seu lote foi carregado");
        });
    }

    // Ticks and frames until `done`; the changes of every tick run.
    template <class Done>
    bool pump_until(TestSession& player, Done&& done, TickChanges* changes = nullptr) {
        return poll_until(
            [&] {
                EXPECT_TRUE(player.frame());
                Tick tick = run_tick(*server_);
                if (changes) append(*changes, tick.changes);
                EXPECT_TRUE(player.frame());
            },
            done, PUMP_LIMIT);
    }

    std::uint16_t bruno_slot() const { return server_->players.logged_in.at(BRUNO_CLIENT); }
    ClientState& client() { return session_->state(); }
    PlayerSlot& ana() { return server_->players.slots[ana_]; }

    // The request leaves and the ticks run until its last answer is in; what
    // those ticks changed for the other players.
    TickChanges exchange(const std::function<void(ClientState&)>& send, ServerMsg last = ServerMsg::Notice) {
        const std::size_t before = session_->received(last).size();
        send(client());
        TickChanges changes;
        EXPECT_TRUE(pump_until(
            *session_, [&] { return session_->received(last).size() > before; }, &changes));
        // Past every cooldown before the next request.
        clock_->advance(std::chrono::seconds(2));
        return changes;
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
        ASSERT_TRUE(pump_until(*session_, [&] { return !client().work_status.has_value(); })) << recipe;
    }

    // Places a piece from the plot's spawn; the piece as the tick changed it.
    PlacedPiece place(const char* kind, std::uint8_t ax, std::uint8_t az) {
        const std::uint16_t type = server_->world.construction.piece_table.by_id.at(kind);
        const TickChanges changes = exchange([&](ClientState& state) {
            send_place_piece(state, BuildRequest{type, ax, az, 0, 0});
        });
        EXPECT_EQ(changes.pieces_changed.size(), 1u) << kind << ": " << last_notice();
        if (changes.pieces_changed.size() != 1) return PlacedPiece{};
        EXPECT_EQ(changes.pieces_changed[0].first, plot_);
        EXPECT_EQ(changes.pieces_changed[0].second.type, type);
        return changes.pieces_changed[0].second;
    }

    std::uint16_t port_ = 0;
    std::unique_ptr<TestSession> session_;
    std::unique_ptr<TestSession> bruno_;
    std::uint16_t ana_ = 0;
    std::uint16_t plot_ = 0;
};

TEST_P(RequestLoopTest, ATestKitPlayerGathersCraftsBuildsAndUsesChestAndKiln) {
    const std::size_t bruno_before = bruno_->received().size();
    // Gather by hand at the stone deposit.
    const PlotCorner& corner = server_->world.plot_corners[plot_];
    ana().pose = MoveState{10.0f, EYE_HEIGHT, 12.5f, 0.0f};
    exchange([](ClientState& state) { send_interact(state, InteractTarget::resource_node, 0); });
    // The kit's 150 stones and what the deposit gave.
    EXPECT_GT(held("pedra"), 150u) << last_notice();

    // Drop a stack and pick it up again.
    const std::uint32_t clay = held("argila");
    const TickChanges dropped = exchange([&](ClientState& state) { send_drop_stack(state, slot_of("argila")); });
    EXPECT_EQ(last_notice(), "Item largado no chão");
    ASSERT_EQ(dropped.items_changed.size(), 1u);
    const std::uint32_t item = dropped.items_changed[0];
    EXPECT_TRUE(server_->world.ground_items.contains(item));
    EXPECT_LT(held("argila"), clay);
    const TickChanges picked =
        exchange([&](ClientState& state) { send_interact(state, InteractTarget::ground_item, item); });
    EXPECT_EQ(picked.items_removed, std::vector<std::uint32_t>{item});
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
    exchange([&](ClientState& state) { send_open_container(state, chest.id); }, ServerMsg::ChestContents);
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
    exchange([&](ClientState& state) { send_open_container(state, kiln.id); }, ServerMsg::MachineStatus);
    ASSERT_TRUE(client().machine_view.has_value()) << last_notice();
    EXPECT_EQ(ana().open_machine, kiln.id);
    const TickChanges fed = exchange(
        [&](ClientState& state) { send_move_stack(state, kiln.id, ContainerArea::inventory, slot_of("argila")); });
    // Touched by the transfer, then by its own step, which now waits for charcoal.
    EXPECT_EQ(fed.machines_touched, (std::vector<std::uint32_t>{kiln.id, kiln.id}));
    const ItemSlots& input = server_->world.production.machines.at(kiln.id).input;
    EXPECT_TRUE(std::any_of(input.begin(), input.end(), [](const std::optional<ItemStack>& s) {
        return s.has_value();
    })) << last_notice();

    // Nothing of Ana's answers went to Bruno, only what he sees of her plot
    // and the ground around him.
    EXPECT_TRUE(bruno_->frame());
    const std::vector<Message>& heard = bruno_->received();
    for (std::size_t i = bruno_before; i < heard.size(); ++i) {
        ASSERT_FALSE(heard[i].empty());
        EXPECT_NE(heard[i][0], tag_byte(ServerMsg::Inventory));
        EXPECT_NE(heard[i][0], tag_byte(ServerMsg::Notice));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, RequestLoopTest, ::testing::Values(Link::InMemory, Link::Udp),
                         [](const auto& info) { return info.param == Link::InMemory ? "InMemory" : "Udp"; });

}  // namespace
}  // namespace ilvo::test
