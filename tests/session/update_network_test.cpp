/*
 * Tests how a session frame drives the connection and login exchange, and how handle_snapshot
 * accepts or refuses snapshots. The UpdateNetwork tests go through session.frame() against a
 * FakeServer, whose queued messages reach the client only after send_packets. The sequence they
 * check is: connect, one login request, a challenge answered by a proof, then Welcome moving to
 * InGame, or else a refusal that ends the exchange. The SnapshotHandling tests feed messages built
 * by SnapshotSource straight to handle_snapshot. They check the counters in ClientState, which
 * move only when a snapshot is accepted or, for failures, when one cannot be decoded.
 */
#include "session/message_handling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "../support/session_driver.h"
#include "../support/snapshot_source.h"
#include "common/console.h"
#include "net/fake_network.h"
#include "protocol/login.h"
#include "protocol/server_messages.h"
#include "session/prediction.h"

namespace ilvo {
namespace {

using test::SnapshotSource;
using test::TestSession;

constexpr ClientId ANA = 1;
// The fields are x, eye height, z and feet; the eye sits 1.7 above the feet (1.0 + 1.7 = 2.7).
const MoveState SPAWN{10.0f, 2.7f, -20.0f, 1.0f};

// Reads until receive returns nothing, so the vector holds every queued message on that channel in
// arrival order.
std::vector<Message> drain(FakeServer& server, ClientId client, NetChannel channel) {
    std::vector<Message> messages;
    while (std::optional<Message> message = server.receive(client, channel)) messages.push_back(*message);
    return messages;
}

class UpdateNetwork : public ::testing::Test {
protected:
    ClientState& state() { return session.state(); }
    // send only queues the message; send_packets flushes it so the client's next frame can receive
    // it.
    void server_sends(const Message& message, NetChannel channel = NetChannel::Reliable) {
        server.send(ANA, channel, message);
        server.send_packets();
    }

    ConsoleCapture console;
    FakeServer server{4};
    TestSession session{std::make_unique<FakeClient>(server, ANA, "ana"), "ana", test::key_of(1)};
};

TEST_F(UpdateNetwork, TheLoginRequestGoesOutOnceTheConnectionIsUp) {
    EXPECT_EQ(state().phase, SessionPhase::Connecting);
    ASSERT_TRUE(session.frame());
    EXPECT_EQ(state().phase, SessionPhase::LoggingIn);
    const std::vector<Message> sent = drain(server, ANA, NetChannel::Reliable);
    ASSERT_EQ(sent.size(), 1u);
    const Result<LoginRequest> request = decode_login_request(sent[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->name, "ana");
    EXPECT_EQ(request->public_key, test::key_of(1).public_key());

    // Three more frames with no reply from the server send nothing, so the request goes out once,
    // not once per frame.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.frame());
    EXPECT_TRUE(drain(server, ANA, NetChannel::Reliable).empty()) << "never repeated";
}

TEST(UpdateNetworkDenied, NothingIsSentWhileTheConnectionIsNotUp) {
    // With this server the connection never comes up: after three frames the phase stays
    // Connecting and login_sent stays false.
    FakeServer full(0);
    TestSession session(std::make_unique<FakeClient>(full, ANA, "ana"), "ana", test::key_of(1));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.frame());
    EXPECT_EQ(session.state().phase, SessionPhase::Connecting);
    EXPECT_FALSE(session.state().login_sent);
}

TEST_F(UpdateNetwork, AChallengeAnsweredAndAWelcomeBringTheGame) {
    ASSERT_TRUE(session.frame());
    const Result<LoginRequest> request = decode_login_request(drain(server, ANA, NetChannel::Reliable).at(0));
    ASSERT_TRUE(request);
    // The reply to the challenge must be a single reliable message that verifies against both the
    // original request and these challenge bytes.
    const LoginChallengeBytes challenge{9, 8, 7};
    server_sends(encode_login_challenge(challenge));
    ASSERT_TRUE(session.frame());
    const std::vector<Message> proof = drain(server, ANA, NetChannel::Reliable);
    ASSERT_EQ(proof.size(), 1u);
    EXPECT_TRUE(verify_login_proof(proof[0], *request, challenge));

    // Welcome moves the phase to InGame and sets the own pose to the spawn it carries.
    server_sends(encode_tagged(Welcome{2, 60, 30, SPAWN}));
    ASSERT_TRUE(session.frame());
    EXPECT_EQ(state().phase, SessionPhase::InGame);
    EXPECT_EQ(state().own.current, SPAWN);
}

TEST_F(UpdateNetwork, ARefusalIsFinalAndLeavesWhatFollowsItUnread) {
    ASSERT_TRUE(session.frame());
    server_sends(encode_login_refused("Esse personagem já está conectado"));
    // The refusal and the Welcome arrive in the same frame; the refusal ends reading, so the
    // Welcome never sets a valid pose.
    server_sends(encode_tagged(Welcome{2, 60, 30, SPAWN}));
    ASSERT_TRUE(session.frame());
    EXPECT_EQ(state().phase, SessionPhase::Refused);
    EXPECT_EQ(state().refusal, "Esse personagem já está conectado");
    EXPECT_FALSE(state().own.pose_valid);
}

TEST_F(UpdateNetwork, ReliableMessagesComeBeforeTheSnapshotsOfTheSameFrame) {
    ASSERT_TRUE(session.frame());
    SnapshotSource snapshots;
    const MoveState server_pose{11.0f, 2.7f, -20.0f, 1.0f};
    // The snapshot is queued first, on the unreliable channel. The Welcome follows on the reliable
    // one.
    server_sends(snapshots.make(2, std::nullopt, 0, server_pose), NetChannel::Unreliable);
    server_sends(encode_tagged(Welcome{2, 60, 30, SPAWN}));
    ASSERT_TRUE(session.frame());
    // The frame handles Welcome first: the final pose has x 11 from the snapshot, not x 10 from
    // SPAWN.
    EXPECT_EQ(state().own.current, server_pose) << "the snapshot reconciled the pose Welcome gave";
}

// A connection whose socket has failed.
class BrokenConnection final : public ClientConnection {
public:
    // update is the only member that reports a failure, and the session frame must hand this exact
    // error back.
    Status update(Duration) override { return Error{"Network is unreachable"}; }
    bool is_connected() const override { return false; }
    std::optional<DisconnectReason> disconnect_reason() const override { return std::nullopt; }
    std::optional<Message> receive(NetChannel) override { return std::nullopt; }
    void send(NetChannel, std::span<const std::uint8_t>) override {}
    void send_packets() override {}
    void disconnect() override {}
    ConnectionStats stats() const override { return {}; }
};

TEST(UpdateNetworkBroken, ASocketFailureIsTheError) {
    TestSession session(std::make_unique<BrokenConnection>(), "ana", test::key_of(1));
    const Status updated = session.frame();
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error(), "Network is unreachable");
}

// The snapshot with another baseline tick in its header.
Message naming_baseline(Message snapshot, std::int32_t baseline_tick) {
    // Encodes the tick on its own, then copies it over the bytes starting at offset 4. The rest of
    // the snapshot, including its own tick, is unchanged. The snapshot must be long enough to hold
    // those bytes.
    Message tick;
    write_i32(tick, baseline_tick);
    std::copy(tick.begin(), tick.end(), snapshot.begin() + 4);
    return snapshot;
}

class SnapshotHandling : public ::testing::Test {
protected:
    ClientState& state() { return session.state(); }
    // Bypasses the frame and the network, so no Welcome or login state is set up unless a test
    // handles it itself.
    void feed(const Message& message) { handle_snapshot(state(), message, session.world()); }

    ConsoleCapture console;
    FakeServer server{4};
    TestSession session{std::make_unique<FakeClient>(server, ANA, "ana"), "ana", test::key_of(1)};
    SnapshotSource source;
};

TEST_F(SnapshotHandling, AnAcceptedSnapshotIsCountedAndShowsTheOtherPlayers) {
    handle_server_message(state(), encode_tagged(Welcome{2, 60, 30, SPAWN}), session.world());
    feed(source.make(10, std::nullopt, 0, SPAWN,
                     {{1, test::standing_at(5.0f, 1.7f, 5.0f)}, {2, test::standing_at(10.0f, 2.7f, -20.0f)}}));
    EXPECT_EQ(state().snapshots.last_accepted_tick, 10);
    EXPECT_EQ(state().snapshot_window.received, 1u);
    EXPECT_TRUE(state().interpolation.initialised);
    EXPECT_TRUE(state().remote_players.contains(1));
    // Entity 2 matches the first Welcome field, so it is treated as the own player, not as a
    // remote one.
    EXPECT_FALSE(state().remote_players.contains(2)) << "the own slot is not a remote player";
}

TEST_F(SnapshotHandling, RejectedSnapshotsCountOnlyWhenTheyCannotBeDecoded) {
    // Tick 10 is accepted here; every case below must leave the accepted tick at 10 and the
    // received count at 1.
    feed(source.make(10, std::nullopt, 0, SPAWN));
    const Message next = source.make(12, 10, 0, SPAWN, {{1, test::standing_at(5.0f, 1.7f, 5.0f)}});
    Message bad_delta = source.make(13, 10, 0, SPAWN);
    bad_delta[28] = 1;  // announces one delta that is not there
    // No snapshot of tick 11 is ever fed, so naming it as the baseline cannot be resolved.
    const Message unknown_baseline = naming_baseline(source.make(14, 10, 0, SPAWN), 11);

    const struct {
        const char* name;
        Message message;
        std::uint64_t failures;
    } cases[] = {
        {"shorter than its header", Message(27, 0), 0},
        {"a repeated tick", source.make(10, std::nullopt, 0, SPAWN), 0},
        {"an older tick", source.make(9, std::nullopt, 0, SPAWN), 0},
        {"no entity count", Message(next.begin(), next.begin() + 29), 0},
        {"a baseline the ring does not hold", unknown_baseline, 1},
        {"a delta that is cut short", bad_delta, 1},
    };
    // Short messages and stale ticks are dropped without counting; only the last two cases raise
    // decode_failures, so this running total grows in the last two cases only.
    std::uint64_t failures = 0;
    for (const auto& c : cases) {
        feed(c.message);
        failures += c.failures;
        EXPECT_EQ(state().snapshots.last_accepted_tick, 10) << c.name;
        EXPECT_EQ(state().snapshot_window.received, 1u) << c.name;
        EXPECT_EQ(state().snapshots.decode_failures, failures) << c.name;
    }
}

TEST_F(SnapshotHandling, ABaselineThatHasLeftTheRingCountsAFailure) {
    feed(source.make(1, std::nullopt, 0, SPAWN));
    // Each tick from 2 to 65 uses the one before it as its baseline and is accepted. By tick 65
    // the ring no longer holds tick 1.
    for (std::int32_t tick = 2; tick <= 65; ++tick) feed(source.make(tick, tick - 1, 0, SPAWN));
    EXPECT_EQ(state().snapshots.decode_failures, 0u);
    feed(naming_baseline(source.make(66, 65, 0, SPAWN), 1));
    EXPECT_EQ(state().snapshots.decode_failures, 1u);
    EXPECT_EQ(state().snapshots.last_accepted_tick, 65);
}

// A pose that is not a number makes the whole snapshot malformed: the player
// stays where it was predicted and the tick is not acknowledged.
TEST_F(SnapshotHandling, APoseThatIsNotANumberIsRefusedWithItsSnapshot) {
    // The trailing underscore keeps this name clear of the NAN macro from cmath.
    constexpr float NAN_ = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        MoveState pose;
    } cases[] = {
        {"x NaN", {NAN_, 2.7f, -20.0f, 1.0f}},
        {"eye height infinite", {10.0f, INF, -20.0f, 1.0f}},
        {"z minus infinity", {10.0f, 2.7f, -INF, 1.0f}},
        {"feet NaN", {10.0f, 2.7f, -20.0f, NAN_}},
    };
    handle_server_message(state(), encode_tagged(Welcome{2, 60, 30, SPAWN}), session.world());
    feed(source.make(10, std::nullopt, 0, SPAWN));
    // Three predicted steps leave a moved pose and a three-entry history, so any change caused by
    // a refused snapshot would show.
    for (std::uint32_t step = 0; step < 3; ++step) predict_local_player(state(), test::walk_forward(), session.world());
    const OwnPlayer before = state().own;
    std::int32_t tick = 11;
    std::uint64_t failures = 0;
    for (const auto& c : cases) {
        // Every case uses a fresh tick on the accepted baseline 10 and one remote player. The only
        // fault is the pose, and the empty remote list shows the whole snapshot was dropped.
        feed(source.make(tick++, 10, 2, c.pose, {{1, test::standing_at(5.0f, 1.7f, 5.0f)}}));
        EXPECT_EQ(state().snapshots.decode_failures, ++failures) << c.name;
        EXPECT_EQ(state().snapshots.last_accepted_tick, 10) << c.name;
        // Only tick 10 is stored as a baseline; refused snapshots add none.
        EXPECT_EQ(state().snapshots.baselines.size(), 1u) << c.name;
        EXPECT_EQ(state().snapshot_window.received, 1u) << c.name;
        EXPECT_EQ(state().own.current, before.current) << c.name;
        EXPECT_EQ(state().own.previous, before.previous) << c.name;
        EXPECT_EQ(state().own.history.size(), 3u) << c.name;
        EXPECT_EQ(state().own.correction, before.correction) << c.name;
        EXPECT_EQ(state().own.mispredictions, 0u) << c.name;
        EXPECT_TRUE(state().remote_players.empty()) << c.name;
    }
    // A finite pose on the next tick is accepted, so the earlier refusals leave nothing blocked.
    feed(source.make(tick, 10, 2, SPAWN));
    EXPECT_EQ(state().snapshots.last_accepted_tick, tick) << "a pose of numbers is taken again";
}

TEST_F(SnapshotHandling, BeforeWelcomeTheOwnPoseIsLeftAlone) {
    // Without a Welcome, pose_valid stays false and the snapshot leaves own.current at its
    // default.
    feed(source.make(10, std::nullopt, 0, SPAWN));
    EXPECT_FALSE(state().own.pose_valid);
    EXPECT_EQ(state().own.current, MoveState{});
}

}  // namespace
}  // namespace ilvo
