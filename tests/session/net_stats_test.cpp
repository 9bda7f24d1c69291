/*
 * Checks that network_stats turns a connection's raw figures and the session's counters into
 * display units, that the snapshot rate is measured over windows of at least a second, and that
 * disconnect_reason_text stays empty while connected and names each reason once the link ends. A
 * ScriptedLink shares its Script with the fixture, so a test can set rtt, loss, byte rates or an
 * end reason after the TestSession already owns the link. Snapshots go straight into
 * handle_snapshot, two ticks apart, and time moves only when a test advances the session clock.
 * The last test drives a FakeServer instead, so the end arrives through real frames.
 */
#include "session/net_stats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "../support/session_driver.h"
#include "../support/snapshot_source.h"
#include "net/fake_network.h"
#include "session/message_handling.h"

namespace ilvo {
namespace {

using namespace std::chrono_literals;
using test::TestSession;

constexpr ClientId ANA = 1;

// A connection whose figures and end the test sets.
class ScriptedLink final : public ClientConnection {
public:
    struct Script {
        ConnectionStats stats;
        std::optional<DisconnectReason> reason;
    };
    // Holds the Script shared with the fixture, so later writes to it are seen by every call the
    // session makes.
    explicit ScriptedLink(std::shared_ptr<Script> script) : script_(std::move(script)) {}

    Status update(Duration) override { return {}; }
    // Reports connected until the script gets a reason; setting one ends the connection without
    // any call to disconnect.
    bool is_connected() const override { return !script_->reason; }
    std::optional<DisconnectReason> disconnect_reason() const override { return script_->reason; }
    std::optional<Message> receive(NetChannel) override { return std::nullopt; }
    void send(NetChannel, std::span<const std::uint8_t>) override {}
    void send_packets() override {}
    void disconnect() override {}
    ConnectionStats stats() const override { return script_->stats; }

private:
    std::shared_ptr<Script> script_;
};

class NetworkStats : public ::testing::Test {
protected:
    ClientState& state() { return session.state(); }
    // Feeds count snapshots at ticks two apart (2, 4, 6, … on a fresh fixture) without moving the
    // session clock, so rate tests choose the elapsed time themselves.
    void snapshots(int count) {
        for (int i = 0; i < count; ++i) {
            tick += 2;
            handle_snapshot(state(), source.make(tick, std::nullopt, 0, MoveState{}), session.world());
        }
    }

    // Shared by the fixture and the link, which the session owns from construction on.
    std::shared_ptr<ScriptedLink::Script> script = std::make_shared<ScriptedLink::Script>();
    TestSession session{std::make_unique<ScriptedLink>(script), "ana", test::key_of(1)};
    test::SnapshotSource source;
    std::int32_t tick = 0;
};

TEST_F(NetworkStats, TheConnectionsFiguresInTheUnitsShown) {
    // Worked units: an rtt of 0.045 s reads 45 ms, 12500 bytes per second is 12500 × 8 / 1000 =
    // 100 kbps received and 2500 is 20 kbps sent, while loss stays a fraction.
    script->stats = ConnectionStats{.rtt_seconds = 0.045,
                                    .packet_loss = 0.25,
                                    .bytes_sent_per_second = 2500.0,
                                    .bytes_received_per_second = 12500.0};
    // The counters are set directly on the state to show that they pass through unchanged.
    state().own.mispredictions = 3;
    state().snapshots.decode_failures = 2;
    const NetStats stats = network_stats(state());
    EXPECT_DOUBLE_EQ(stats.ping_ms, 45.0);
    EXPECT_DOUBLE_EQ(stats.packet_loss, 0.25);
    EXPECT_DOUBLE_EQ(stats.received_kbps, 100.0);
    EXPECT_DOUBLE_EQ(stats.sent_kbps, 20.0);
    EXPECT_EQ(stats.mispredictions, 3u);
    EXPECT_EQ(stats.decode_failures, 2u);
}

TEST_F(NetworkStats, TheInterpolationDelayReads100MsBeforeTheFirstSnapshot) {
    // With no snapshot yet the delay reads a fixed 100 ms; after one it follows
    // interpolation.delay, held in seconds and scaled to ms.
    EXPECT_DOUBLE_EQ(network_stats(state()).interpolation_delay_ms, 100.0);
    snapshots(1);
    EXPECT_DOUBLE_EQ(network_stats(state()).interpolation_delay_ms, state().interpolation.delay * 1000.0);
    EXPECT_LT(network_stats(state()).interpolation_delay_ms, 100.0);
}

TEST_F(NetworkStats, TheSnapshotRateIsCountedOverWindowsOfASecond) {
    // The clock moves only on advance, so 10 + 20 snapshots fall in the first second and 5 more
    // fall in the next 1.25 s.
    snapshots(10);
    session.clock().advance(500ms);
    EXPECT_EQ(network_stats(state()).snapshots_per_second, 0.0) << "the first window is still open";
    snapshots(20);
    session.clock().advance(500ms);
    EXPECT_DOUBLE_EQ(network_stats(state()).snapshots_per_second, 30.0) << "30 in the first second";
    snapshots(5);
    EXPECT_DOUBLE_EQ(network_stats(state()).snapshots_per_second, 30.0) << "the same within the new window";
    // The second window closes after 1.25 s rather than at exactly one second, and the rate
    // divides by the time that passed: 5 / 1.25 = 4.
    session.clock().advance(1250ms);
    EXPECT_DOUBLE_EQ(network_stats(state()).snapshots_per_second, 4.0) << "5 in 1.25 s";
}

TEST_F(NetworkStats, TheReasonIsNoneWhileTheConnectionLasts) {
    // Empty while no reason is scripted; each case then sets a reason and checks its text, and the
    // last case carries the channel number.
    EXPECT_FALSE(disconnect_reason_text(state()));
    const struct {
        const char* name;
        DisconnectReason reason;
        const char* text;
    } cases[] = {
        {"the server ended it", {DisconnectKind::DisconnectedByServer}, "DisconnectedByServer"},
        {"the server went silent", {DisconnectKind::ConnectionTimedOut}, "ConnectionTimedOut"},
        {"the server refused the connection", {DisconnectKind::ConnectionDenied}, "ConnectionDenied"},
        {"no server answered", {DisconnectKind::ConnectionRequestTimedOut}, "ConnectionRequestTimedOut"},
        {"a reliable channel overflowed",
         {DisconnectKind::SendChannelExhausted, 1},
         "send channel 1 with error: reliable channel memory usage was exhausted"},
    };
    for (const auto& c : cases) {
        script->reason = c.reason;
        EXPECT_EQ(disconnect_reason_text(state()), c.text) << c.name;
    }
}

TEST(DisconnectReason, AServerThatEndsTheConnectionIsNamed) {
    FakeServer server(4);
    TestSession session(std::make_unique<FakeClient>(server, ANA, "ana"), "ana", test::key_of(1));
    ASSERT_TRUE(session.frame());
    EXPECT_FALSE(disconnect_reason_text(session.state())) << "up";
    server.disconnect(ANA);
    // A frame runs after the server's disconnect so the session can observe it before the reason
    // is read.
    ASSERT_TRUE(session.frame());
    EXPECT_EQ(disconnect_reason_text(session.state()), "DisconnectedByServer");
}

}  // namespace
}  // namespace ilvo
