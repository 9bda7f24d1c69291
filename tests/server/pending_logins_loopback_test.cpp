// Connections that have not finished their login, over ENet on loopback
// with several client addresses (the whole of 127.0.0.0/8 is the loopback):
// one address that says its hello and then nothing, or never says it, holds
// only a few slots and peers, and a burst of clients from one address that
// finish their logins all get in, those over the limit after a short wait.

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

#include "../net/loopback.h"
#include "../support/polling.h"
#include "../support/session_driver.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "hosted_server.h"
#include "net/admission.h"
#include "net/enet_client.h"
#include "session/net_stats.h"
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

    // Services the silent links and plays a frame of every session, each as
    // long as the time since the last: the clients' connections count their
    // deadlines in the time their updates are given.
    void pump() {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<Duration>(now - last_pump_);
        last_pump_ = now;
        for (const auto& link : silent_) ASSERT_TRUE(link->update(elapsed).ok());
        for (const auto& session : sessions_) ASSERT_TRUE(session->frame({}, elapsed).ok());
    }

    template <class Done>
    bool pump_until(Done&& done) {
        return test::poll_until([&] { pump(); }, done, WAIT);
    }

    // Whether the session's login has ended, in the game or not, or its
    // connection has.
    static bool login_over(const TestSession& session) {
        if (disconnect_reason_text(session.state())) return true;
        return session.state().phase != SessionPhase::Connecting && session.state().phase != SessionPhase::LoggingIn;
    }

    std::size_t silent_connected() const {
        return static_cast<std::size_t>(
            std::count_if(silent_.begin(), silent_.end(), [](const auto& link) { return link->is_connected(); }));
    }
    std::size_t silent_ended() const {
        return static_cast<std::size_t>(std::count_if(
            silent_.begin(), silent_.end(), [](const auto& link) { return link->disconnect_reason().has_value(); }));
    }

    test::TempDir dir_;
    ConsoleCapture console_;
    std::uint16_t port_ = test::free_udp_port();
    std::optional<test::HostedServer> server_;
    // Clients that say their hello and then nothing: no login request.
    std::vector<std::unique_ptr<EnetClient>> silent_;
    std::vector<std::unique_ptr<TestSession>> sessions_;
    std::chrono::steady_clock::time_point last_pump_ = std::chrono::steady_clock::now();
};

TEST_F(PendingLoginsLoopback, OneAddressOfSilentHellosLeavesRoomForALoginFromAnother) {
    constexpr std::size_t SLOTS = 8;
    start(SLOTS);
    // As many silent hellos as there are slots: the address has its most
    // under way, the others wait for their turn.
    for (ClientId id = 1; id <= SLOTS; ++id) silent_.push_back(link_from(CROWDED_HOST, id, "mute"));
    ASSERT_TRUE(pump_until([&] { return silent_connected() == MAX_UNTRUSTED_PER_ADDRESS; }));

    sessions_.push_back(session_from(OTHER_HOST, 100, "Ana"));
    const TestSession& ana = *sessions_.back();
    ASSERT_TRUE(pump_until([&] { return login_over(ana); }));
    EXPECT_EQ(ana.state().phase, SessionPhase::InGame) << ana.state().refusal;
    EXPECT_EQ(silent_connected(), MAX_UNTRUSTED_PER_ADDRESS) << "their logins are still under way";
    EXPECT_EQ(silent_ended(), 0u) << "the others still wait for their turn";
}

// Peers that connect and never say their hello, twice as many as the slots
// and each connected again as soon as the server ends it: a login from
// another address gets in before the hello deadline ends any of them.
TEST_F(PendingLoginsLoopback, PeersOfOneAddressThatNeverSayTheirHelloLeaveRoomForALoginFromAnother) {
    constexpr std::size_t SLOTS = 8;
    start(SLOTS);
    test::SilentFlood flood({{127, 0, 0, 1}, port_}, {CROWDED_HOST}, 2 * SLOTS);
    ASSERT_TRUE(pump_until([&] {
        flood.service();
        return flood.connected() == 2 * SLOTS;
    }));

    sessions_.push_back(session_from(OTHER_HOST, 100, "Ana"));
    const TestSession& ana = *sessions_.back();
    ASSERT_TRUE(pump_until([&] {
        flood.service();
        return login_over(ana);
    }));
    EXPECT_EQ(ana.state().phase, SessionPhase::InGame) << ana.state().refusal;
    EXPECT_EQ(flood.renewed, 0u) << "in before any silent peer's deadline made room";
}

// The last free slot, and silent hellos of one address, each opened again
// as soon as the server ends it: the flood holds the slot between the
// logins from another address, and every one of these gets in.
TEST_F(PendingLoginsLoopback, SilentHellosOfOneAddressLeaveTheLastSlotToEveryLoginFromAnother) {
    constexpr std::size_t FLOODING = 4;
    constexpr ClientId ATTEMPTS = 4;
    start(1);
    ClientId next_silent = 1;
    for (std::size_t i = 0; i < FLOODING; ++i) silent_.push_back(link_from(CROWDED_HOST, next_silent++, "mute"));
    const auto flood_holds_the_slot = [&] {
        for (auto& link : silent_) {
            if (link->disconnect_reason()) link = link_from(CROWDED_HOST, next_silent++, "mute");
        }
        return silent_connected() == 1;
    };
    ASSERT_TRUE(pump_until(flood_holds_the_slot));

    for (ClientId attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        sessions_.push_back(session_from(OTHER_HOST, 100 + attempt, fmt::format("Ana{}", attempt)));
        const TestSession& ana = *sessions_.back();
        ASSERT_TRUE(pump_until([&] {
            flood_holds_the_slot();
            return login_over(ana);
        })) << "attempt " << attempt;
        EXPECT_EQ(ana.state().phase, SessionPhase::InGame)
            << "attempt " << attempt << ": " << disconnect_reason_text(ana.state()).value_or(ana.state().refusal);
        sessions_.clear();
        ASSERT_TRUE(pump_until(flood_holds_the_slot)) << "attempt " << attempt;
    }
}

// A burst of clients from one address started in the same update (a class
// behind one router, a load test from one machine): all reach the game.
TEST_F(PendingLoginsLoopback, ABurstOfClientsFromOneAddressAllGetIn) {
    struct Case {
        const char* name;
        std::uint64_t slots;
        std::size_t clients;
    };
    const Case cases[] = {
        {"20 on 32 slots", 32, 20},
        {"125 on 128 slots", 128, 125},
    };
    for (const Case& c : cases) {
        start(c.slots);
        for (std::size_t i = 0; i < c.clients; ++i) {
            const auto id = static_cast<ClientId>(1000 + i);
            sessions_.push_back(
                std::make_unique<TestSession>(link_from(CROWDED_HOST, id, "burst"), fmt::format("player{}", i),
                                              test::key_of(static_cast<std::uint8_t>(i + 1)),
                                              build_collision_world(SceneLayout{}), TestSession::ClockKind::Steady));
        }
        EXPECT_TRUE(pump_until([&] {
            return std::all_of(sessions_.begin(), sessions_.end(),
                               [](const auto& session) { return login_over(*session); });
        })) << c.name;
        for (const auto& session : sessions_) {
            EXPECT_EQ(session->state().phase, SessionPhase::InGame)
                << c.name << ": " << session->state().name << " " << session->state().refusal;
        }
        sessions_.clear();
        server_.reset();
        console_.clear();
    }
}

}  // namespace
}  // namespace ilvo
