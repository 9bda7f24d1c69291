// Connections that have not finished their login, over ENet on loopback
// with two client addresses (the whole of 127.0.0.0/8 is the loopback): one
// address that says its hello and then nothing holds only a few slots, and
// addresses whose clients finish their logins get in however many they are.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/polling.h"
#include "../support/session_driver.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "hosted_server.h"
#include "net/enet_client.h"
#include "server/connections/logins.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using test::TestSession;

constexpr std::array<std::uint8_t, 4> CROWDED_HOST{127, 0, 0, 1};
constexpr std::array<std::uint8_t, 4> OTHER_HOST{127, 0, 0, 2};
// Every wait on the server is bounded.
constexpr std::chrono::seconds WAIT{10};

class PendingLoginsLoopback : public ::testing::Test {
protected:
    void start(std::uint64_t max_players) {
        ServerConfig config;
        config.assets_dir = (dir_.path() / "assets").string();
        config.db_path = (dir_.path() / "server.db").string();
        config.max_players = max_players;
        config.port = port_;
        server_.emplace(config, test::loopback_deps());
        // The sessions count their connection's time by frames, not by the
        // clock: they connect only once the server listens.
        ASSERT_TRUE(test::poll_until([] {}, [&] { return listening(); }, WAIT));
    }

    bool listening() const {
        const std::vector<std::string> lines = console_.texts(Stream::out);
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("[server] listening on UDP "); });
    }

    std::unique_ptr<EnetClient> link_from(const std::array<std::uint8_t, 4>& host, ClientId id,
                                          std::string_view name) {
        Result<std::unique_ptr<EnetClient>> link = EnetClient::connect({host, 0}, {{127, 0, 0, 1}, port_}, id, name);
        EXPECT_TRUE(link.ok()) << link.error();
        return link.ok() ? std::move(*link) : nullptr;
    }

    std::unique_ptr<TestSession> session_from(const std::array<std::uint8_t, 4>& host, ClientId id,
                                              const std::string& name) {
        return std::make_unique<TestSession>(link_from(host, id, name), name,
                                             test::key_of(static_cast<std::uint8_t>(id)),
                                             build_collision_world(test::small_city("")),
                                             TestSession::ClockKind::Steady);
    }

    // Services the silent links and plays a frame of every session.
    void pump() {
        for (const auto& link : silent_) ASSERT_TRUE(link->update(std::chrono::milliseconds(1)).ok());
        for (const auto& session : sessions_) ASSERT_TRUE(session->frame().ok());
    }

    template <class Done>
    bool pump_until(Done&& done) {
        return test::poll_until([&] { pump(); }, done, WAIT);
    }

    // Whether the session's login has ended, in the game or not.
    static bool login_over(const TestSession& session) {
        return session.state().phase != SessionPhase::Connecting && session.state().phase != SessionPhase::LoggingIn;
    }

    std::size_t silent_connected() const {
        return static_cast<std::size_t>(
            std::count_if(silent_.begin(), silent_.end(), [](const auto& link) { return link->is_connected(); }));
    }
    std::size_t silent_dropped() const {
        return static_cast<std::size_t>(std::count_if(silent_.begin(), silent_.end(), [](const auto& link) {
            return link->disconnect_reason() == DisconnectReason{DisconnectKind::DisconnectedByServer};
        }));
    }

    test::TempDir dir_;
    ConsoleCapture console_;
    std::uint16_t port_ = test::free_udp_port();
    std::optional<test::HostedServer> server_;
    // Clients that say their hello and then nothing: no login request.
    std::vector<std::unique_ptr<EnetClient>> silent_;
    std::vector<std::unique_ptr<TestSession>> sessions_;
};

TEST_F(PendingLoginsLoopback, OneAddressOfSilentHellosLeavesRoomForALoginFromAnother) {
    constexpr std::size_t SLOTS = 8;
    start(SLOTS);
    // As many silent hellos as there are slots: the address keeps its
    // most, the others are dropped as they arrive.
    for (ClientId id = 1; id <= SLOTS; ++id) silent_.push_back(link_from(CROWDED_HOST, id, "mute"));
    ASSERT_TRUE(pump_until([&] { return silent_dropped() == SLOTS - MAX_PENDING_LOGINS_PER_ADDRESS; }))
        << silent_connected() << " silent hellos hold a slot";
    EXPECT_EQ(silent_connected(), MAX_PENDING_LOGINS_PER_ADDRESS);

    sessions_.push_back(session_from(OTHER_HOST, 100, "Ana"));
    const TestSession& ana = *sessions_.back();
    ASSERT_TRUE(pump_until([&] { return login_over(ana); }));
    EXPECT_EQ(ana.state().phase, SessionPhase::InGame) << ana.state().refusal;
    EXPECT_EQ(silent_connected(), MAX_PENDING_LOGINS_PER_ADDRESS) << "their logins are still under way";
}

// Logins that finish no longer count against their address: wave after wave
// of clients from one address, each as many as it may have pending, all get in.
TEST_F(PendingLoginsLoopback, ManyClientsOfOneAddressThatFinishTheirLoginsAllGetIn) {
    constexpr std::size_t WAVES = 5;
    start(32);
    ClientId id = 0;
    for (std::size_t wave = 0; wave < WAVES; ++wave) {
        const std::size_t first = sessions_.size();
        for (std::size_t i = 0; i < MAX_PENDING_LOGINS_PER_ADDRESS; ++i) {
            ++id;
            sessions_.push_back(session_from(CROWDED_HOST, id, fmt::format("player{}", id)));
        }
        ASSERT_TRUE(pump_until([&] {
            return std::all_of(sessions_.begin() + static_cast<std::ptrdiff_t>(first), sessions_.end(),
                               [](const auto& session) { return login_over(*session); });
        })) << "wave " << wave;
    }
    for (const auto& session : sessions_) {
        EXPECT_EQ(session->state().phase, SessionPhase::InGame) << session->state().name << " "
                                                                << session->state().refusal;
    }
}

}  // namespace
}  // namespace ilvo
