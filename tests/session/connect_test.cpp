// connect_client over ENet on 127.0.0.1, against the server side of the
// connection layer played by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "common/console.h"
#include "net/enet_server.h"
#include "protocol/login.h"
#include "protocol/server_messages.h"
#include "scene/layout.h"
#include "session/client_state.h"
#include "session/message_handling.h"
#include "session/net_stats.h"
#include "session/prediction.h"

namespace ilvo {
namespace {

using namespace std::chrono_literals;

// Port 0 lets the system choose a free port; the client dials whatever server->address() reports.
constexpr NetAddress LOOPBACK{{127, 0, 0, 1}, 0};
// Every wait is bounded, so a broken link fails the test instead of hanging it.
constexpr auto POLL_LIMIT = 5s;
constexpr Duration STEP = 1ms;

class ConnectClient : public ::testing::Test {
protected:
    // connect_client only starts the connection; the login request and the Welcome travel over
    // later ticks.
    void SetUp() override {
        Result<std::unique_ptr<EnetServer>> created = EnetServer::create(LOOPBACK, 4);
        ASSERT_TRUE(created) << created.error();
        server = std::move(*created);
        Result<ClientState> connected = connect_client(server->address(), "ana", key);
        ASSERT_TRUE(connected) << connected.error();
        client.emplace(std::move(*connected));
    }

    // One pass of both sides; the server's new clients are noted.
    void tick() {
        // Order per pass: the server takes in traffic, the client reads and queues its own, then
        // flush_network and send_packets put both sides' queued messages on the wire.
        ASSERT_TRUE(server->update(STEP));
        while (std::optional<ServerEvent> event = server->next_event()) {
            // Only one client connects here, so keeping the last connected id is enough.
            if (const auto* connected = std::get_if<ClientConnected>(&*event)) client_id = connected->client_id;
        }
        ASSERT_TRUE(update_network(*client, STEP, world));
        flush_network(*client);
        server->send_packets();
    }

    template <class Done>
    bool run_until(Done&& done) {
        const auto deadline = std::chrono::steady_clock::now() + POLL_LIMIT;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            tick();
            std::this_thread::sleep_for(100us);
        }
        return true;
    }

    ConsoleCapture console;
    SigningKey key{Ed25519Seed{7}};
    // update_network needs a collision world; a default layout serves.
    CollisionWorld world = build_collision_world(SceneLayout{});
    std::unique_ptr<EnetServer> server;
    std::optional<ClientState> client;
    std::optional<ClientId> client_id;
};

TEST_F(ConnectClient, LogsInOverLoopbackAndHearsTheServerLeave) {
    std::optional<Message> request;
    ASSERT_TRUE(run_until([&] {
        // The server can only be asked for the login request once it has named the client.
        if (client_id) request = server->receive(*client_id, NetChannel::Reliable);
        return request.has_value();
    }));
    const Result<LoginRequest> decoded = decode_login_request(*request);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name, "ana");
    EXPECT_EQ(decoded->public_key, key.public_key());
    EXPECT_EQ(client->phase, SessionPhase::LoggingIn);

    // The Welcome puts the client at slot 5; only then does its phase move to InGame.
    server->send(*client_id, NetChannel::Reliable, encode_tagged(Welcome{5, 60, 30, MoveState{1, 1.7f, 2, 0}}));
    ASSERT_TRUE(run_until([&] { return client->phase == SessionPhase::InGame; }));
    EXPECT_EQ(client->own.slot, 5);
    // There is no disconnect reason while the link is up.
    EXPECT_FALSE(disconnect_reason_text(*client));

    server->disconnect(*client_id);
    ASSERT_TRUE(run_until([&] { return disconnect_reason_text(*client).has_value(); }));
    EXPECT_EQ(disconnect_reason_text(*client), "DisconnectedByServer");
}

TEST_F(ConnectClient, TheServerHearsTheClientLeave) {
    ASSERT_TRUE(run_until([&] { return client_id.has_value(); }));
    disconnect_client(*client);
    std::optional<ClientDisconnected> left;
    const auto deadline = std::chrono::steady_clock::now() + POLL_LIMIT;
    // Only the two transports are stepped here rather than tick(), with the client already
    // disconnected.
    while (!left && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(server->update(STEP));
        ASSERT_TRUE(client->connection->update(STEP));
        while (std::optional<ServerEvent> event = server->next_event()) {
            if (const auto* gone = std::get_if<ClientDisconnected>(&*event)) left = *gone;
        }
        std::this_thread::sleep_for(100us);
    }
    ASSERT_TRUE(left);
    // The server sees the client's own disconnect, not some other reason.
    EXPECT_EQ(left->reason, DisconnectReason{DisconnectKind::DisconnectedByClient});
}

}  // namespace
}  // namespace ilvo
