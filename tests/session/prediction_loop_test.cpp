// The session's prediction against a server that moves the player by the
// game's own rules (input acceptance, one command per tick with a credit of
// up to 8, snapshots every other tick against the acknowledged baseline),
// in lockstep over the in-memory network, clean or lossy.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>

#include "../support/session_driver.h"
#include "common/console.h"
#include "net/fake_network.h"
#include "net/lossy_connection.h"
#include "policy/input_acceptance.h"
#include "protocol/input_batch.h"
#include "protocol/server_messages.h"
#include "protocol/snapshot.h"
#include "protocol/tags.h"
#include "session/net_stats.h"

namespace ilvo {
namespace {

using namespace std::chrono_literals;
using test::TestSession;

constexpr ClientId ANA = 1;
constexpr std::uint16_t SLOT = 0;
// Most commands the server holds; when more arrive, the oldest are dropped first.
constexpr std::size_t QUEUE_LIMIT = 30;
// Most ticks of movement the server may save up while no commands are queued.
constexpr float CREDIT_LIMIT = 8.0f;
const MoveState SPAWN{10.0f, 1.7f, -20.0f, 0.0f};

// The movement side of a server for one player; LoginRequest is answered
// with Welcome at once.
class MovementServer {
public:
    // Keeps a reference to the world, which must outlive the server; the fixture declares world
    // before server for that reason.
    explicit MovementServer(const CollisionWorld& world) : world_(world) {}

    FakeServer& connections() { return connections_; }
    const MoveState& pose() const { return pose_; }
    // Moves the player as a teleport or a push would, without a command.
    void shift(float dx) { pose_.x += dx; }

    // Order matters here. Messages are drained before moving, so a command that arrived this tick
    // can move the player in the same tick. tick_ is raised before the snapshot check, so
    // snapshots carry ticks 2, 4, 6, … and only go out once Welcome has been sent.
    void tick() {
        EXPECT_TRUE(connections_.update(test::FRAME));
        // Events are drained and ignored; only the messages are used.
        while (connections_.next_event()) {
        }
        take_requests();
        take_inputs();
        move();
        ++tick_;
        if (tick_ % 2 == 0 && welcomed_) send_snapshot();
        connections_.send_packets();
    }

private:
    void take_requests() {
        while (std::optional<Message> message = connections_.receive(ANA, NetChannel::Reliable)) {
            // Anything but a LoginRequest is skipped; every LoginRequest is answered, so a
            // repeated one gets another Welcome carrying the current pose.
            if (message->empty() || message->front() != tag_byte(ClientMsg::LoginRequest)) continue;
            connections_.send(ANA, NetChannel::Reliable, encode_tagged(Welcome{SLOT, 60, 30, pose_}));
            welcomed_ = true;
        }
    }

    void take_inputs() {
        while (std::optional<Message> message = connections_.receive(ANA, NetChannel::Unreliable)) {
            const std::optional<InputBatch> batch = decode_client_input(*message);
            if (!batch) continue;
            // The baseline only moves forward and never past a tick already reached, so a late or
            // reordered batch cannot rewind it, and NO_SNAPSHOT_TICK leaves it unchanged.
            if (batch->acked_tick != NO_SNAPSHOT_TICK && !(acked_ && batch->acked_tick <= *acked_) &&
                static_cast<std::uint32_t>(batch->acked_tick) <= tick_) {
                acked_ = batch->acked_tick;
            }
            const std::vector<InputQueueEntry> accepted = accept_new_inputs(
                batch->newest_sequence, batch->commands, 0, static_cast<std::uint32_t>(batch->commands.size()),
                last_queued_, batch->newest_sequence);
            if (accepted.empty()) continue;
            // The newest accepted sequence is what the next batch's call to accept_new_inputs
            // receives.
            last_queued_ = accepted.back().sequence;
            // Past QUEUE_LIMIT, the oldest entries are dropped.
            queue_.insert(queue_.end(), accepted.begin(), accepted.end());
            while (queue_.size() > QUEUE_LIMIT) queue_.pop_front();
        }
    }

    void move() {
        // Each tick earns one credit, capped at 8. Since credit starts at 2, up to three commands
        // can run on the first tick. After six or more ticks with an empty queue, a delayed burst
        // of up to 8 commands is caught up at once.
        credit_ = std::min(credit_ + 1.0f, CREDIT_LIMIT);
        while (credit_ >= 1.0f && !queue_.empty()) {
            pose_ = step_movement(pose_, queue_.front().command, world_);
            // last_applied_ is the sequence the next snapshot reports alongside the pose it
            // produced.
            last_applied_ = queue_.front().sequence;
            queue_.pop_front();
            credit_ -= 1.0f;
        }
    }

    void send_snapshot() {
        // Built from history_ against acked_, the client's newest acknowledged tick, together with
        // the last applied sequence and the resulting pose.
        SnapshotBuilder builder(history_, acked_, static_cast<std::int32_t>(tick_), last_applied_, pose_);
        connections_.send(ANA, NetChannel::Unreliable, builder.finish(history_));
    }

    const CollisionWorld& world_;
    FakeServer connections_{4};
    MoveState pose_ = SPAWN;
    std::uint32_t tick_ = 0;
    bool welcomed_ = false;
    std::optional<std::int32_t> acked_;
    SnapshotHistory history_;
    std::deque<InputQueueEntry> queue_;
    std::uint32_t last_queued_ = 0;
    std::uint32_t last_applied_ = 0;
    float credit_ = 2.0f;
};

// Forward, turning slowly, sprinting now and then.
InputCommand walking(int frame) {
    // Sprint is held on frames 120–239, 360–479 and so on, while yaw grows by 40 a frame and wraps
    // in 16 bits.
    const std::uint8_t sprint = (frame / 120) % 2 == 1 ? BUTTON_SPRINT : 0;
    return InputCommand{static_cast<std::uint8_t>(BUTTON_FORWARD | sprint), static_cast<std::uint16_t>(frame * 40), 0};
}

struct Link {
    const char* name;
    LinkTrouble trouble;
};

const Link LINKS[] = {
    {"a clean link", LinkTrouble{.loss = 0.0, .delay = 0ms, .resend = 300ms, .seed = 1}},
    {"10 % loss and 100 ms each way", LinkTrouble{.loss = 0.1, .delay = 100ms, .resend = 300ms, .seed = 5}},
};

class PredictionLoop : public ::testing::TestWithParam<Link> {
protected:
    // Runs server tick and client frame in lockstep; the client walks while `walk` holds.
    void run(int frames, bool walk) {
        // Server first, then client, one of each per iteration; what the server sent reaches the
        // client only as the link lets it through.
        for (int i = 0; i < frames; ++i, ++frame_) {
            server.tick();
            const InputCommand command = walk ? walking(frame_) : InputCommand{0, 0, 0};
            ASSERT_TRUE(session.frame(command));
        }
    }
    ClientState& state() { return session.state(); }

    ConsoleCapture console;
    CollisionWorld world = build_collision_world(SceneLayout{});
    MovementServer server{world};
    // The session reaches the server only through a LossyConnection around the FakeClient,
    // configured by the test parameter.
    TestSession session{std::make_unique<LossyConnection>(
                            std::make_unique<FakeClient>(server.connections(), ANA, "ana"), GetParam().trouble),
                        "ana", test::key_of(1), world};
    int frame_ = 0;
};

TEST_P(PredictionLoop, TenSecondsOfWalkingAgreeWithTheServerEveryStep) {
    // 60 idle frames give the login and Welcome time to arrive, even over the delayed link.
    run(60, false);
    ASSERT_EQ(state().phase, SessionPhase::InGame);
    run(600, true);
    // 90 idle frames let the last commands and snapshots cross the link before poses are compared.
    run(90, false);
    const NetStats stats = network_stats(state());
    EXPECT_EQ(stats.mispredictions, 0u);
    EXPECT_EQ(stats.decode_failures, 0u);
    // Exact equality holds because client and server step with the same step_movement on the same
    // world.
    EXPECT_EQ(state().own.current, server.pose());
    EXPECT_GT(std::abs(server.pose().x - SPAWN.x) + std::abs(server.pose().z - SPAWN.z), 20.0f) << "it walked";
    // 375 snapshots went out after Welcome; the lossy link dropped about a tenth.
    const double lost = 1.0 - static_cast<double>(session.snapshots_received()) / 375.0;
    // 750 frames at one snapshot every other tick gives 375; on the clean link the expected loss
    // is 0.
    EXPECT_NEAR(lost, GetParam().trouble.loss, 0.05);
}

TEST_P(PredictionLoop, AServerCorrectionIsTakenOnceAndPredictionAgreesAgain) {
    run(60, false);
    run(300, true);
    // Moves the server's player 1 m without a command, so the prediction disagrees with a snapshot
    // once.
    server.shift(1.0f);
    run(300, true);
    run(90, false);
    // One misprediction only: after the replay from the shifted pose, later predictions agree
    // again.
    EXPECT_EQ(state().own.mispredictions, 1u);
    EXPECT_EQ(state().own.current, server.pose());
    // A 1 m shift is hidden by the offset, which fades during the 90 idle frames.
    EXPECT_LT(std::abs(state().own.correction.x), 0.001f) << "the offset has faded";
}

INSTANTIATE_TEST_SUITE_P(Links, PredictionLoop, ::testing::ValuesIn(LINKS),
                         [](const ::testing::TestParamInfo<Link>& info) {
                             // Index 0 is the clean link and index 1 the lossy one.
                             return info.index == 0 ? std::string("Clean") : std::string("Lossy");
                         });

}  // namespace
}  // namespace ilvo
