/*
 * Exercises the client's drawing of remote players a delay behind the server. sample_remote_pose
 * picks a position and yaw from a deque of pose samples. handle_snapshot feeds the interpolation
 * clock's offset, jitter and delay, and it creates, extends and removes one RemotePlayer per slot.
 * update_interpolation advances the render time and each player's pose and velocity once per
 * frame. The fixture sends a Welcome with a snapshot rate, then snapshots built by SnapshotSource,
 * advancing the session clock between them where timing matters; sample times are the tick over
 * 60.
 */
#include "session/interpolation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "../support/session_driver.h"
#include "../support/snapshot_source.h"
#include "common/console.h"
#include "net/fake_network.h"
#include "protocol/server_messages.h"
#include "session/message_handling.h"

namespace ilvo {
namespace {

using test::TestSession;

constexpr double DEGREE = 3.14159265358979 / 180.0;
// One snapshot interval at 30 Hz spans two ticks of the tick/60 seconds the samples carry, so the
// loops step ticks by 2.
constexpr Duration SNAPSHOT_INTERVAL = std::chrono::nanoseconds(33'333'333);
const MoveState SPAWN{10.0f, 1.7f, -20.0f, 0.0f};
const Appearance LOOK{1, 9, {228, 228, 222}, {40, 55, 85}};

// Degrees to wire steps, 65536 per turn, rounded; the modulo sends 360 to 0, and 350 becomes
// 63716.
std::uint16_t yaw_steps(double degrees) {
    return static_cast<std::uint16_t>(std::lround(degrees / 360.0 * 65536.0) % 65536);
}

PoseSample sample_at(double time, float x, double yaw_degrees = 0.0) {
    const EntityState state = test::standing_at(x, 1.7f, 0.0f, yaw_steps(yaw_degrees));
    return pose_sample(time, state);
}

// Sampling clamps to the ends: a single sample holds at any time, and with two samples 1.025 is a
// quarter of the way from 1.0 to 1.1, so x is 2.5 of 10. No samples give nothing.
TEST(SampleRemotePose, WithoutExtrapolationBetweenTheFirstTwoSamples) {
    const std::deque<PoseSample> two{sample_at(1.0, 0.0f), sample_at(1.1, 10.0f)};
    const struct {
        const char* name;
        std::deque<PoseSample> samples;
        double time;
        float x;
    } cases[] = {
        {"a single sample, early", {sample_at(1.0, 4.0f)}, 0.0, 4.0f},
        {"a single sample, late", {sample_at(1.0, 4.0f)}, 9.0, 4.0f},
        {"before the first", two, 0.5, 0.0f},
        {"at the first", two, 1.0, 0.0f},
        {"a quarter of the way", two, 1.025, 2.5f},
        {"at the second", two, 1.1, 10.0f},
        {"past the second", two, 1.5, 10.0f},
    };
    for (const auto& c : cases) {
        const std::optional<RemotePose> pose = sample_remote_pose(c.samples, c.time);
        ASSERT_TRUE(pose) << c.name;
        EXPECT_NEAR(pose->x, c.x, 0.01f) << c.name;
        EXPECT_NEAR(pose->y, 1.7f, 0.01f) << c.name;
    }
    EXPECT_FALSE(sample_remote_pose({}, 1.0));
}

// The yaw moves by the short difference and is not wrapped: 350 to 10 is +20 degrees, so halfway
// is 360; 10 to 350 is -20, so halfway is 0; exactly half a turn is taken forward.
TEST(SampleRemotePose, TheYawTurnsTheShortWayAcrossTheSeam) {
    const struct {
        const char* name;
        double from;
        double to;
        double share;
        double expected;  // degrees, not wrapped
    } cases[] = {
        {"350 to 10, halfway, through 0", 350.0, 10.0, 0.5, 360.0},
        {"350 to 10, a quarter", 350.0, 10.0, 0.25, 355.0},
        {"10 to 350, halfway", 10.0, 350.0, 0.5, 0.0},
        {"90 to 270, halfway (half a turn goes forward)", 90.0, 270.0, 0.5, 180.0},
        {"0 to 90, halfway", 0.0, 90.0, 0.5, 45.0},
    };
    for (const auto& c : cases) {
        const std::deque<PoseSample> samples{sample_at(0.0, 0.0f, c.from), sample_at(1.0, 0.0f, c.to)};
        // The samples sit at times 0 and 1, so the time is the share itself.
        const std::optional<RemotePose> pose = sample_remote_pose(samples, c.share);
        ASSERT_TRUE(pose) << c.name;
        EXPECT_NEAR(pose->yaw, c.expected * DEGREE, 0.001) << c.name;
    }
}

class Interpolation : public ::testing::Test {
protected:
    void welcome(std::uint8_t snapshot_rate) {
        handle_server_message(state(), encode_tagged(Welcome{2, 60, snapshot_rate, SPAWN}), session.world());
    }
    ClientState& state() { return session.state(); }
    InterpolationClock& clock() { return session.state().interpolation; }
    void snapshot(std::int32_t tick, const std::vector<test::SlotState>& slots = {}) {
        handle_snapshot(state(), source.make(tick, state().snapshots.last_accepted_tick, 0, SPAWN, slots),
                        session.world());
    }

    ConsoleCapture console;
    FakeServer server{4};
    TestSession session{std::make_unique<FakeClient>(server, 1, "ana"), "ana", test::key_of(1)};
    test::SnapshotSource source;
};

// The delay starts at 0.1 s and moves 5 % of the way per snapshot toward 1.5 intervals plus 8 ms,
// 0.058 s at 30 Hz. After 200 on-time snapshots, 0.95^200 ≈ 3.5e-5 of the 0.042 s gap is left.
TEST_F(Interpolation, ASteady30HzStreamSettlesAtItsTargetDelay) {
    welcome(30);
    snapshot(2);
    EXPECT_NEAR(clock().jitter, 0.0, 1e-9);
    EXPECT_NEAR(clock().delay, 0.1 + 0.05 * (0.058 - 0.1), 1e-9) << "5 % of the way per snapshot";
    for (std::int32_t tick = 4; tick <= 400; tick += 2) {
        session.clock().advance(SNAPSHOT_INTERVAL);
        snapshot(tick);
    }
    EXPECT_NEAR(clock().jitter, 0.0, 1e-6);
    EXPECT_NEAR(clock().delay, 1.5 / 30.0 + 0.008, 1e-4);
}

// The target is 1.5 / rate + 0.008 s, clamped, and one clock update from 0.1 s shows which bound
// it was clamped to.
TEST_F(Interpolation, TheTargetDelayIsClampedToItsRange) {
    const struct {
        const char* name;
        std::uint8_t rate;
        double target;
    } cases[] = {
        {"one snapshot a second asks for 1.508 s", 1, DELAY_MAX_SECONDS},
        {"sixty a second ask for 0.033 s", 60, DELAY_MIN_SECONDS},
    };
    for (const auto& c : cases) {
        // A fresh session per case, so each starts from the 0.1 s delay.
        FakeServer server(4);
        TestSession session(std::make_unique<FakeClient>(server, 1, "ana"), "ana", test::key_of(1));
        handle_server_message(session.state(), encode_tagged(Welcome{2, 60, c.rate, SPAWN}), session.world());
        update_interpolation_clock(session.state(), 60);
        EXPECT_NEAR(session.state().interpolation.delay, 0.1 + 0.05 * (c.target - 0.1), 1e-12) << c.name;
    }
}

TEST_F(Interpolation, LateSnapshotsRaiseTheJitterAndTheDelay) {
    welcome(30);
    snapshot(2);
    const double settled_offset = clock().offset;
    session.clock().advance(SNAPSHOT_INTERVAL + std::chrono::milliseconds(20));
    snapshot(4);
    // The late snapshot moves the offset by only 0.3 ms of its 20 ms, and the jitter takes 5 % of
    // the remaining 19.7 ms.
    EXPECT_NEAR(clock().offset, settled_offset - 0.0003, 1e-9) << "the offset follows the earliest snapshots";
    EXPECT_NEAR(clock().jitter, 0.05 * (0.02 - 0.0003), 1e-6);
    const double first = 0.1 + 0.05 * (0.058 - 0.1);
    // first is the delay after one snapshot, and first + 5 % of its gap to 0.058 is what an
    // on-time second snapshot would leave; the jitter has pushed the delay above that.
    EXPECT_GT(clock().delay, first + 0.05 * (0.058 - first)) << "above what an early snapshot leaves";
}

TEST_F(Interpolation, TheRenderClockSlewsTowardItsTargetOrJumps) {
    welcome(30);
    snapshot(60);
    const float dt = 0.02f;
    // Where the render clock aims: local time mapped to server time, less the delay.
    const auto target_now = [&] { return local_seconds(state()) + clock().offset - clock().delay; };
    // Small gaps are slewed at a rate of 1 + 2 × gap. At 0.1 s behind, a 0.02 s frame advances
    // 0.024 s and leaves 0.076; at 0.1 s ahead it advances 0.016 and leaves -0.116. A 0.3 s gap
    // jumps straight to the target.
    const struct {
        const char* name;
        double behind;
        double expected_gap;  // target - render time after the frame
    } cases[] = {
        {"0.3 s behind jumps", 0.3, 0.0},
        {"0.1 s behind is slewed", 0.1, 0.1 - dt - 2.0 * dt * 0.1},
        {"0.1 s ahead is slewed", -0.1, -0.1 - dt + 2.0 * dt * 0.1},
    };
    for (const auto& c : cases) {
        // Marked valid so the frame works from the planted render time instead of starting the
        // clock afresh.
        clock().render_valid = true;
        clock().render_time = target_now() - c.behind;
        update_interpolation(state(), dt);
        EXPECT_NEAR(target_now() - clock().render_time, c.expected_gap, 1e-6) << c.name;
    }
}

TEST_F(Interpolation, NothingIsSampledBeforeTheFirstSnapshot) {
    welcome(30);
    state().own.correction = Vec3{1.0f, 0.0f, 0.0f};
    update_interpolation(state(), 0.1f);
    EXPECT_FALSE(clock().render_valid);
    // A correction of 1 falls to e^-1 in 0.1 s, a fade of e^(-10 dt) per frame.
    EXPECT_NEAR(state().own.correction.x, std::exp(-1.0f), 1e-6f) << "the own correction still fades";
}

TEST_F(Interpolation, RemotePlayersComeWithSamplesAndGoWhenRemoved) {
    welcome(30);
    // Slot 2 is the own slot from welcome(), so only slot 5 becomes a remote player.
    snapshot(10, {{5, test::standing_at(1.0f, 1.7f, 1.0f)}, {2, test::standing_at(9.0f, 1.7f, 9.0f)}});
    ASSERT_TRUE(state().remote_players.contains(5));
    EXPECT_FALSE(state().remote_players.contains(2)) << "the own slot";
    const RemotePlayer& player = state().remote_players.at(5);
    ASSERT_EQ(player.samples.size(), 1u);
    // Tick 10 over 60 is 1/6 s.
    EXPECT_EQ(player.samples[0].time, 10.0 / 60.0);
    EXPECT_NEAR(player.pose.x, 1.0f, 0.01f) << "born at its first state";
    // The pose is set from the first state, but has_pose stays false until an interpolation frame.
    EXPECT_FALSE(player.has_pose);

    snapshot(12, {{5, test::standing_at(2.0f, 1.7f, 1.0f)}});
    EXPECT_EQ(state().remote_players.at(5).samples.size(), 2u);
    // A default EntityState for a slot removes its player.
    snapshot(14, {{5, EntityState{}}});
    EXPECT_FALSE(state().remote_players.contains(5));
}

TEST_F(Interpolation, ARemotePlayerKeepsAtMost64Samples) {
    welcome(30);
    for (std::int32_t tick = 1; tick <= 70; ++tick) {
        snapshot(tick, {{5, test::standing_at(static_cast<float>(tick), 1.7f, 1.0f)}});
    }
    const std::deque<PoseSample>& samples = state().remote_players.at(5).samples;
    ASSERT_EQ(samples.size(), MAX_POSE_SAMPLES);
    // 70 snapshots against a limit of 64 drop the 6 oldest, ticks 1 to 6, so the front is tick 7.
    EXPECT_EQ(samples.front().time, 7.0 / 60.0);
}

TEST_F(Interpolation, ASlotSeenBeforeItsPlayerInfoLooksPlainUntilItArrives) {
    welcome(30);
    handle_server_message(state(), encode_tagged(PlayerInfo{6, "Caio", 0, LOOK}), session.world());
    snapshot(10, {{5, test::standing_at(1.0f, 1.7f, 1.0f)}, {6, test::standing_at(3.0f, 1.7f, 1.0f)}});
    // Slot 5 has no PlayerInfo yet and gets the default look; slot 6's info was stored first and
    // applied when its player was made.
    EXPECT_EQ(state().remote_players.at(5).appearance, Appearance{});
    EXPECT_EQ(state().remote_players.at(6).appearance, LOOK) << "known before it was seen";
    handle_server_message(state(), encode_tagged(PlayerInfo{5, "Bia", 0, LOOK}), session.world());
    EXPECT_EQ(state().remote_players.at(5).appearance, LOOK);
}

TEST_F(Interpolation, PassedSamplesAreDroppedButTwoRemain) {
    welcome(30);
    for (std::int32_t tick = 2; tick <= 10; tick += 2) snapshot(tick, {{5, test::standing_at(1.0f, 1.7f, 1.0f)}});
    clock().render_valid = true;
    // Render time 100 s lies past every sample, the last being tick 10 at 1/6 s. The offset puts
    // the target on the render time, so a zero-length frame neither slews nor jumps, and the
    // trimming leaves two samples.
    clock().render_time = 100.0;
    clock().offset = 100.0 + clock().delay - local_seconds(state());
    update_interpolation(state(), 0.0f);
    EXPECT_EQ(state().remote_players.at(5).samples.size(), 2u);
}

TEST_F(Interpolation, AJumpOfARemotePlayerGivesNoRunningSpeed) {
    welcome(30);
    const struct {
        const char* name;
        float step;  // metres moved in one 0.1 s frame
        float velocity;
    } cases[] = {
        {"walking 1 m", 1.0f, 10.0f},
        {"jumping 15 m", 15.0f, 0.0f},
    };
    std::int32_t tick = 10;
    for (const auto& c : cases) {
        // Clearing lets the player be made anew at x 0, so has_pose is set after one frame.
        state().remote_players.clear();
        snapshot(tick, {{5, test::standing_at(0.0f, 1.7f, 0.0f)}});
        update_interpolation(state(), 0.1f);
        ASSERT_TRUE(state().remote_players.at(5).has_pose) << c.name;
        // With the old sample gone, the next snapshot is the only one, and the pose steps by
        // exactly c.step in one frame.
        state().remote_players.at(5).samples.clear();
        snapshot(tick + 2, {{5, test::standing_at(c.step, 1.7f, 0.0f)}});
        // The planted velocity of 4 shows that the frame recomputes it: 1 m in 0.1 s gives 10, and
        // a 15 m step gives 0 rather than 4.
        state().remote_players.at(5).velocity = Vec3{4.0f, 0.0f, 0.0f};
        update_interpolation(state(), 0.1f);
        EXPECT_NEAR(state().remote_players.at(5).velocity.x, c.velocity, 0.05f) << c.name;
        EXPECT_EQ(state().remote_players.at(5).velocity.y, 0.0f) << c.name;
        // New ticks for the next case, past those used here.
        tick += 4;
    }
}

TEST_F(Interpolation, AWalkingPlayerIsDrawnTheDelayBehindTheServer) {
    welcome(30);
    constexpr float SPEED = 3.0f;  // metres per second along x
    std::int32_t tick = 0;
    for (int frame = 0; frame < 240; ++frame) {
        session.clock().advance(test::FRAME);
        if (frame % 2 == 0) {
            tick += 2;
            // The position at server time tick / 60 s, so x is 3 × that time.
            const float x = SPEED * static_cast<float>(tick) / 60.0f;
            snapshot(tick, {{5, test::standing_at(x, 1.7f, 0.0f)}});
        }
        update_interpolation(state(), std::chrono::duration<float>(test::FRAME).count());
    }
    // The server's clock as the client reckons it, less the delay; the
    // slewed render time runs up to a frame ahead of it.
    const double target = local_seconds(state()) + clock().offset - clock().delay;
    const RemotePlayer& player = state().remote_players.at(5);
    EXPECT_NEAR(clock().delay, 0.058, 0.001);
    EXPECT_NEAR(clock().render_time, target, 1.0 / 60.0 + 0.001);
    // The drawn x equals 3 × the render time, which lags the server's clock by about the 0.058 s
    // delay.
    EXPECT_NEAR(player.pose.x, SPEED * clock().render_time, 0.02);
    EXPECT_NEAR(player.velocity.x, SPEED, 0.05);
}

}  // namespace
}  // namespace ilvo
