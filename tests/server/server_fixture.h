#pragma once
// A server started on a fake clock and the in-memory connection layer, from
// the shipped catalogues, a database in a temporary directory and a small
// stand-in for the generated city, with every console line captured.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "../support/test_clock.h"
#include "common/console.h"
#include "db/accounts.h"
#include "game/plot_assignment.h"
#include "items/inventory.h"
#include "net/fake_network.h"
#include "protocol/ed25519.h"
#include "protocol/server_reader.h"
#include "server/connections/join.h"
#include "server/connections/test_kit.h"
#include "server/plot_spawn.h"
#include "server/server.h"
#include "server/system_random.h"
#include "server/tick/tick.h"

namespace ilvo::test {

// Time moves only when a test or a sleep moves it.
class FakeClock final : public ServerClock {
public:
    Instant now() override { return now_; }
    std::int64_t unix_now() override { return unix_; }
    void sleep_until(Instant due) override {
        sleeps.push_back(due);
        if (due > now_) now_ = due;
    }
    void advance(std::chrono::nanoseconds step) { now_ += step; }

    Instant now_ = Instant{} + std::chrono::hours(1);
    std::int64_t unix_ = TEST_NOW;
    std::vector<Instant> sleeps;
};

// What a test makes the connection layer do while the server uses it: take
// time, fail, or act on the server from inside a step.
struct NetworkHooks {
    std::function<void()> on_update;
    std::function<void()> on_send;
    std::optional<std::string> update_error;
};

// The in-memory layer with the hooks of the test around it.
class HookedConnections final : public ServerConnections {
public:
    HookedConnections(FakeServer& inner, NetworkHooks& hooks) : inner_(inner), hooks_(hooks) {}

    Status update(Duration step) override {
        if (hooks_.on_update) hooks_.on_update();
        if (hooks_.update_error) return Error{*hooks_.update_error};
        return inner_.update(step);
    }
    std::optional<ServerEvent> next_event() override { return inner_.next_event(); }
    std::optional<Message> receive(ClientId client, NetChannel channel) override {
        return inner_.receive(client, channel);
    }
    void send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) override {
        inner_.send(client, channel, message);
    }
    void send_packets() override {
        if (hooks_.on_send) hooks_.on_send();
        inner_.send_packets();
    }
    void disconnect(ClientId client) override { inner_.disconnect(client); }
    void disconnect_all() override { inner_.disconnect_all(); }
    void trust(ClientId client) override { inner_.trust(client); }
    std::optional<ConnectionStats> stats(ClientId client) const override { return inner_.stats(client); }
    std::optional<NetAddress> client_address(ClientId client) const override { return inner_.client_address(client); }

private:
    FakeServer& inner_;
    NetworkHooks& hooks_;
};

// Three resource nodes and nothing else: the rules need no more of the city
// than its node spots and an empty collision world.
inline Scene small_city(std::string_view) {
    Scene scene;
    scene.node_spots = {
        NodeSpot{10.0f, 10.0f, 1.0f, 1.0f, NodeKind::stone_deposit, 0},
        NodeSpot{-50.0f, 20.0f, 1.0f, 1.0f, NodeKind::clay_deposit, 0},
        NodeSpot{200.0f, -300.0f, 1.0f, 1.0f, NodeKind::tree, 0},
    };
    return scene;
}

// The server's surroundings for a run in real time over ENet on loopback:
// the system's clocks and random source, the small city, no LAN address.
inline ServerDeps loopback_deps() {
    return ServerDeps{
        .game_files = ILVO_SOURCE_DIR,
        .clock = std::make_shared<SystemClock>(),
        .open_connections = enet_connections_on(IpAddress::v4(127, 0, 0, 1)),
        .find_lan_address = [] { return std::optional<IpAddress>(); },
        .random_bytes = system_random_bytes,
        .generate_scene = small_city,
    };
}

// The n-th draw of the fake random source: bytes 16n, 16n + 1, ...
inline std::array<std::uint8_t, 16> nth_random_seed(std::size_t n) {
    std::array<std::uint8_t, 16> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(16 * n + i);
    return seed;
}

class ServerTest : public ::testing::Test {
protected:
    ServerConfig config() const {
        ServerConfig config;
        config.assets_dir = (dir_.path() / "assets").string();
        config.db_path = db_path();
        return config;
    }

    std::string db_path() const { return (dir_.path() / "server.db").string(); }

    ServerDeps deps() {
        return ServerDeps{
            .game_files = ILVO_SOURCE_DIR,
            .clock = clock_,
            .open_connections = [this](std::uint16_t,
                                       std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
                networks_.push_back(std::make_unique<FakeServer>(max_clients));
                return std::unique_ptr<ServerConnections>(
                    std::make_unique<HookedConnections>(*networks_.back(), hooks_));
            },
            .find_lan_address = [this] { return lan_address_; },
            .random_bytes =
                [this](std::span<std::uint8_t> bytes) {
                    const std::array<std::uint8_t, 16> seed = nth_random_seed(random_draws_++);
                    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = seed[i % seed.size()];
                },
            .generate_scene = small_city,
        };
    }

    Server& start(const ServerConfig& config) {
        Result<std::unique_ptr<Server>> started = start_server(config, deps());
        EXPECT_TRUE(started.ok()) << started.error();
        if (!started) throw std::runtime_error(started.error());
        server_ = std::move(*started);
        return *server_;
    }
    Server& start() { return start(config()); }

    // A client of the in-memory layer, connected and counted as logged in
    // to `slot` (the login handshake is not what these tests are about).
    FakeClient& logged_in_client(ClientId id, std::uint16_t slot) {
        clients_.push_back(std::make_unique<FakeClient>(network(), id, "ana"));
        FakeClient& client = *clients_.back();
        EXPECT_TRUE(client.update(Duration{}).ok());
        EXPECT_TRUE(client.is_connected());
        server_->players.logged_in[id] = slot;
        return client;
    }

    // A client of the in-memory layer that has logged in as `name` through
    // accept_login, with a key of its own: a new account, or the stored one
    // when an earlier client of the same id took the name. Its join
    // messages wait for it after the next send.
    FakeClient& joined_client(ClientId id, const std::string& name) {
        clients_.push_back(std::make_unique<FakeClient>(network(), id, name));
        FakeClient& client = *clients_.back();
        EXPECT_TRUE(client.update(Duration{}).ok());
        Ed25519Seed seed{};
        seed.fill(static_cast<std::uint8_t>(id));
        Tick tick;
        EXPECT_TRUE(accept_login(*server_, tick, id, VerifiedLogin{name, SigningKey(seed).public_key()}).has_value())
            << name;
        return client;
    }

    // A human seated in `slot` without the login (see seat_player), through
    // `logged_in_client`.
    FakeClient& seated_player(ClientId id, std::uint16_t slot, const std::string& name,
                              const MoveState& spawn = MoveState{0.0f, EYE_HEIGHT, 0.0f, 0.0f}) {
        FakeClient& client = logged_in_client(id, slot);
        seat_player(id, slot, name, spawn);
        return client;
    }

    // The connection `id` counted as logged in to `slot`, which it holds with
    // a new account named `name`, an empty inventory and the pose `spawn`.
    void seat_player(ClientId id, std::uint16_t slot, const std::string& name, const MoveState& spawn) {
        PublicKey key{};
        key.fill(static_cast<std::uint8_t>(id));
        Result<std::int64_t> account = create_account(server_->world.db, name, key, TEST_NOW);
        EXPECT_TRUE(account.ok()) << account.error();
        PlayerSlot player = new_player_slot(slot, Occupant::human(id), spawn, Appearance{});
        player.account = account ? *account : 0;
        server_->players.slots[slot] = std::move(player);
        server_->players.names[slot] = name;
        server_->players.logged_in[id] = slot;
    }

    // Gives the player in `slot` a plot and moves it to the plot's spawn.
    std::uint16_t give_plot(std::uint16_t slot) {
        PlayerSlot& player = server_->players.slots[slot];
        const std::optional<PlotChange> plot = assign_plot(server_->world, PlotSlot::player(player.account.value()));
        EXPECT_TRUE(plot.has_value());
        player.pose = plot_spawn(server_->collision, server_->world.plot_corners[plot->plot]);
        return plot->plot;
    }

    // The building materials a login of the test kit tops up to.
    void give_test_kit(std::uint16_t slot) {
        ItemSlots& inventory = server_->players.slots[slot].inventory;
        inventory = grant_test_kit(server_->world.item_table, inventory);
    }

    // Adds a stack of the item to the inventory of the player in `slot`.
    void give(std::uint16_t slot, const char* item, std::uint32_t qty, std::uint8_t quality = 50) {
        const ItemTable& items = server_->world.item_table;
        ItemSlots& inventory = server_->players.slots[slot].inventory;
        inventory = inventory_add(items, inventory, ItemStack{*find_item(items, item), qty, 0, quality}).slots;
    }

    // Every reliable message the client has been sent and not yet read.
    static std::vector<Message> received(FakeClient& client) {
        std::vector<Message> messages;
        while (std::optional<Message> message = client.receive(NetChannel::Reliable)) {
            messages.push_back(std::move(*message));
        }
        return messages;
    }

    // A human with `account` in `slot`, standing at (x, z), its client
    // `client` logged in: the state a login leaves behind.
    PlayerSlot& human_at(std::uint16_t slot, ClientId client, std::int64_t account, float x, float z) {
        PlayerSlot human = new_player_slot(slot, Occupant::human(client), MoveState{x, 1.7f, z, 0.0f}, {});
        human.account = account;
        server_->players.slots[slot] = std::move(human);
        logged_in_client(client, slot);
        return server_->players.slots[slot];
    }

    // What the server sent the client since the last call, decoded as the
    // client reads it.
    std::vector<ServerMessage> messages_to(FakeClient& client) {
        server_->connections->send_packets();
        std::vector<ServerMessage> messages;
        while (std::optional<Message> message = client.receive(NetChannel::Reliable)) {
            messages.push_back(decode_server_message(*message, server_->world.construction.piece_table));
        }
        return messages;
    }

    // The in-memory layer of the server started last.
    FakeServer& network() { return *networks_.back(); }

    std::vector<std::string> out() const { return console_.texts(Stream::out); }
    std::vector<std::string> err() const { return console_.texts(Stream::err); }

    TempDir dir_;
    ConsoleCapture console_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    NetworkHooks hooks_;
    std::optional<IpAddress> lan_address_;
    std::size_t random_draws_ = 0;
    // One per server started; declared before the servers, which hold a
    // layer around them, and before the clients, which must go first.
    std::vector<std::unique_ptr<FakeServer>> networks_;
    std::unique_ptr<Server> server_;
    std::vector<std::unique_ptr<FakeClient>> clients_;
};

}  // namespace ilvo::test
