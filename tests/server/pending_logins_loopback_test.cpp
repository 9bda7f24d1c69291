// Connections that have not finished their login, over ENet on loopback
// with several client addresses (the whole of 127.0.0.0/8 is the loopback):
// one address that says its hello and then nothing, or never says it, holds
// only a few slots and peers, and a burst of clients from one address that
// finish their logins all get in, those over the limit after a short wait.
// The server and the clients take turns in the game's time, a tick and then
// a frame of every client: each deadline, the server's and the clients',
// counts the ticks and frames that passed, not how fast the machine ran them.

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
#include "../support/session_driver.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "hosted_server.h"
#include "net/admission.h"
#include "net/enet_client.h"
#include "session/net_stats.h"
#include "server_fixture.h"
#include "stepped_clock.h"

namespace ilvo {
namespace {

using test::FRAME;
using test::TestSession;

constexpr std::array<std::uint8_t, 4> CROWDED_HOST{127, 0, 0, 1};
constexpr std::array<std::uint8_t, 4> OTHER_HOST{127, 0, 0, 2};
// Every wait is bounded: ten seconds of the game's time, twice a client's
// deadline for its accept.
constexpr int MAX_TICKS = static_cast<int>(std::chrono::seconds(10) / TICK_DURATION);

class PendingLoginsLoopback : public ::testing::Test {
protected:
    // The server's start-up and first ticks: the clients connect only once
    // it listens.
    void start(std::uint64_t max_players) {
        ServerConfig config;
        config.assets_dir = (dir_.path() / "assets").string();
        config.db_path = (dir_.path() / "server.db").string();
        config.max_players = max_players;
        config.port = 0;
        clock_ = std::make_shared<test::SteppedClock>();
        server_.emplace(config, test::loopback_deps(), clock_);
        ASSERT_TRUE(clock_->advance(TICK_DURATION, test::WAIT_LIMIT))
            << "the server does not tick: " << ::testing::PrintToString(console_.texts(Stream::err));
        const std::optional<std::uint16_t> port = server_->port();
        ASSERT_TRUE(port);
        port_ = *port;
    }

    std::unique_ptr<EnetClient> link_from(const std::array<std::uint8_t, 4>& host, ClientId id, std::string_view name) {
        Result<std::unique_ptr<EnetClient>> link = EnetClient::connect({host, 0}, {{127, 0, 0, 1}, port_}, id, name);
        EXPECT_TRUE(link.ok()) << link.error();
        return link.ok() ? std::move(*link) : nullptr;
    }

    std::unique_ptr<TestSession> session_from(const std::array<std::uint8_t, 4>& host, ClientId id,
                                              const std::string& name) {
        return std::make_unique<TestSession>(link_from(host, id, name), name,
                                             test::key_of(static_cast<std::uint8_t>(id)),
                                             build_collision_world(test::small_city("")));
    }

    // One tick of the server, then a frame of every client: the silent
    // links are serviced and every session plays a frame.
    bool step() {
        if (!clock_->advance(TICK_DURATION, test::WAIT_LIMIT)) return false;
        for (const auto& link : silent_) {
            if (!link->update(FRAME).ok()) return false;
        }
        for (const auto& session : sessions_) {
            if (!session->frame().ok()) return false;
        }
        return true;
    }

    // Steps until `done` holds, at most MAX_TICKS of them; `each` runs
    // before every check.
    template <class Done, class Each>
    bool step_until(Done&& done, Each&& each) {
        for (int tick = 0; tick < MAX_TICKS; ++tick) {
            each();
            if (done()) return true;
            if (!step()) return false;
        }
        each();
        return done();
    }
    template <class Done>
    bool step_until(Done&& done) {
        return step_until(done, [] {});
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
    std::uint16_t port_ = 0;
    std::shared_ptr<test::SteppedClock> clock_;
    // Clients that say their hello and then nothing: no login request.
    std::vector<std::unique_ptr<EnetClient>> silent_;
    std::vector<std::unique_ptr<TestSession>> sessions_;
    // Stops before the clients go: a server waiting for the clock would
    // leave each of their goodbyes unanswered until its time is up.
    std::optional<test::HostedServer> server_;
};

TEST_F(PendingLoginsLoopback, OneAddressOfSilentHellosLeavesRoomForALoginFromAnother) {
    constexpr std::size_t SLOTS = 8;
    start(SLOTS);
    // As many silent hellos as there are slots: the address has its most
    // under way, the others wait for their turn.
    for (ClientId id = 1; id <= SLOTS; ++id) silent_.push_back(link_from(CROWDED_HOST, id, "mute"));
    ASSERT_TRUE(step_until([&] { return silent_connected() == MAX_UNTRUSTED_PER_ADDRESS; }));

    sessions_.push_back(session_from(OTHER_HOST, 100, "Ana"));
    const TestSession& ana = *sessions_.back();
    ASSERT_TRUE(step_until([&] { return login_over(ana); }));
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
    ASSERT_TRUE(step_until([&] { return flood.connected() == 2 * SLOTS; }, [&] { flood.service(); }));

    sessions_.push_back(session_from(OTHER_HOST, 100, "Ana"));
    const TestSession& ana = *sessions_.back();
    ASSERT_TRUE(step_until([&] { return login_over(ana); }, [&] { flood.service(); }));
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
    ASSERT_TRUE(step_until(flood_holds_the_slot));

    for (ClientId attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        sessions_.push_back(session_from(OTHER_HOST, 100 + attempt, fmt::format("Ana{}", attempt)));
        const TestSession& ana = *sessions_.back();
        ASSERT_TRUE(step_until([&] {
            flood_holds_the_slot();
            return login_over(ana);
        })) << "attempt " << attempt;
        EXPECT_EQ(ana.state().phase, SessionPhase::InGame)
            << "attempt " << attempt << ": " << disconnect_reason_text(ana.state()).value_or(ana.state().refusal);
        sessions_.clear();
        ASSERT_TRUE(step_until(flood_holds_the_slot)) << "attempt " << attempt;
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
            sessions_.push_back(std::make_unique<TestSession>(
                link_from(CROWDED_HOST, id, "burst"), fmt::format("player{}", i),
                test::key_of(static_cast<std::uint8_t>(i + 1)), build_collision_world(SceneLayout{})));
        }
        EXPECT_TRUE(step_until([&] {
            return std::all_of(sessions_.begin(), sessions_.end(),
                               [](const auto& session) { return login_over(*session); });
        })) << c.name;
        for (const auto& session : sessions_) {
            EXPECT_EQ(session->state().phase, SessionPhase::InGame)
                << c.name << ": " << session->state().name << " " << session->state().refusal;
        }
        server_.reset();
        sessions_.clear();
        console_.clear();
    }
}

}  // namespace
}  // namespace ilvo
