// Snapshots end to end: the server's tick over ENet on loopback, with the
// client's own session as the receiver, some of its traffic lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "../support/session_driver.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "net/enet_client.h"
#include "net/lossy_connection.h"
#include "server/snapshots/snapshot_candidates.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using test::TestSession;

constexpr std::size_t LOGIN_ROUNDS = 2000;
// A small view, so that a player walks out of it in a few seconds.
constexpr float RADIUS = 10.0f;

class SnapshotLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        ServerConfig config;
        config.assets_dir = (dir_.path() / "assets").string();
        config.db_path = (dir_.path() / "server.db").string();
        config.max_players = 8;
        config.bots = 1;
        config.interest_radius = RADIUS;
        config.port = 0;
        Result<std::unique_ptr<Server>> started = start_server(config, test::loopback_deps());
        ASSERT_TRUE(started.ok()) << started.error();
        server_ = std::move(*started);
        port_ = server_->connections->bound_port().value_or(0);
    }

    std::unique_ptr<TestSession> connect(const char* name, ClientId id, std::uint8_t key,
                                         std::optional<LinkTrouble> trouble = std::nullopt) {
        Result<std::unique_ptr<EnetClient>> enet =
            EnetClient::connect({{127, 0, 0, 1}, 0}, {{127, 0, 0, 1}, port_}, id, name);
        EXPECT_TRUE(enet.ok()) << enet.error();
        std::unique_ptr<ClientConnection> connection = std::move(*enet);
        if (trouble) connection = std::make_unique<LossyConnection>(std::move(connection), *trouble);
        return std::make_unique<TestSession>(std::move(connection), name, test::key_of(key));
    }

    // Frames and ticks until every session is in game.
    bool log_in(const std::vector<TestSession*>& sessions) {
        for (std::size_t round = 0; round < LOGIN_ROUNDS; ++round) {
            bool all_in = true;
            for (TestSession* session : sessions) {
                if (!session->frame()) return false;
                all_in = all_in && session->state().phase == SessionPhase::InGame;
            }
            if (all_in) return true;
            run_tick(*server_);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    PlayerSlot& slot_of(const TestSession& session) { return server_->players.slots[*session.state().own.slot]; }

    test::TempDir dir_;
    std::uint16_t port_ = 0;
    ConsoleCapture console_;
    std::unique_ptr<Server> server_;
};

TEST_F(SnapshotLoopback, AClientSeesBotsWalkAndAPlayerLeaveAndHoldsWhatTheServerSent) {
    ASSERT_TRUE(server_);
    const std::unique_ptr<TestSession> ana =
        connect("ana", 1, 1, LinkTrouble{.loss = 0.1, .delay = {}, .resend = {}, .seed = 19});
    const std::unique_ptr<TestSession> bia = connect("bia", 2, 2);
    ASSERT_TRUE(log_in({ana.get(), bia.get()}));

    // Everybody near ana, on the open ground of the stand-in city; the bot
    // walks off towards its waypoint.
    PlayerSlot& ana_slot = slot_of(*ana);
    PlayerSlot& bia_slot = slot_of(*bia);
    PlayerSlot& bot = server_->players.slots[0];
    ASSERT_TRUE(bot.wander);
    ana_slot.pose = MoveState{0.0f, 1.7f, 0.0f, 0.0f};
    bia_slot.pose = MoveState{3.0f, 1.7f, 0.0f, 0.0f};
    bot.pose = MoveState{0.0f, 1.7f, 4.0f, 0.0f};

    // Ana stands; bia sprints along +X, out of ana's view.
    const InputCommand stand{};
    const InputCommand sprint_away{BUTTON_FORWARD | BUTTON_SPRINT, 16384, 0};
    std::vector<std::uint16_t> bot_x_seen;
    float farthest_bia_seen = 0.0f;    // metres from ana
    std::optional<float> bia_gone_at;  // her distance when ana saw her go
    for (int tick = 0; tick < 400; ++tick) {
        ASSERT_TRUE(ana->frame(stand));
        ASSERT_TRUE(bia->frame(sprint_away));
        run_tick(*server_);
        const SnapshotRing& ring = ana->state().snapshots;
        if (!ring.last_accepted_tick) continue;
        const EntityStates& held = *ring.baselines.find(*ring.last_accepted_tick);
        if (held[0].is_present() && (bot_x_seen.empty() || bot_x_seen.back() != held[0].x)) {
            bot_x_seen.push_back(held[0].x);
        }
        const EntityState& seen_bia = held[bia_slot.index];
        if (seen_bia.is_present()) {
            farthest_bia_seen = std::max(farthest_bia_seen, dequantise_coordinate(seen_bia.x, POSITION_OFFSET_XZ));
        } else if (farthest_bia_seen > 0.0f && !bia_gone_at) {
            bia_gone_at = bia_slot.pose.x - ana_slot.pose.x;
        }
    }
    EXPECT_GT(bot_x_seen.size(), 3u) << "the bot was seen walking";
    // Bia stayed in view beyond R, and went only beyond R + 15 m.
    EXPECT_GT(farthest_bia_seen, RADIUS + 10.0f);
    EXPECT_LE(farthest_bia_seen, RADIUS + INTEREST_REMOVE_MARGIN + 0.2f);
    ASSERT_TRUE(bia_gone_at) << "bia left the view";
    EXPECT_GT(*bia_gone_at, RADIUS + INTEREST_REMOVE_MARGIN);
    EXPECT_FALSE(ana->state().remote_players.contains(bia_slot.index));

    // Of the server's last 64 snapshots, every one the client accepted holds
    // what the server recorded as sent. Frames run until what is still on
    // the way has arrived: on a busy machine loopback delivery lags the
    // ticks, which ran back to back.
    const SnapshotRing& ring = ana->state().snapshots;
    const auto last_sent = static_cast<std::int32_t>(server_->schedule.count - server_->schedule.count % 2);
    for (int frame = 0; frame < 100; ++frame) {
        ASSERT_TRUE(ana->frame(stand));
        if (ring.last_accepted_tick && *ring.last_accepted_tick >= last_sent) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::size_t compared = 0;
    for (std::int32_t tick = last_sent - 2 * 63; tick <= last_sent; tick += 2) {
        const std::vector<HeldState>* sent = ana_slot.snapshot_history.find(tick);
        ASSERT_NE(sent, nullptr) << "tick " << tick;
        const EntityStates* decoded = ring.baselines.find(tick);
        if (decoded == nullptr) continue;  // lost on the way
        EntityStates expected{};
        for (const HeldState& entry : *sent) expected[entry.slot] = entry.state;
        EXPECT_EQ(*decoded, expected) << "tick " << tick;
        ++compared;
    }
    // A tenth is lost on purpose; ENet also drops unreliable packets of its
    // own when a loaded machine makes the round trip look long.
    EXPECT_GT(compared, 8u);
    EXPECT_LT(compared, 64u) << "some snapshots were lost on the way";
    EXPECT_EQ(ring.decode_failures, 0u);
}

}  // namespace
}  // namespace ilvo
