/*
 * Exercises the client's own-player prediction directly. predict_local_player steps the pose and
 * records each command, flush_network sends batches of the newest commands, and
 * reconcile_own_player compares an acknowledged server pose with the matching record, dropping
 * older records and replaying the rest. The fixture runs one frame and hands the session a Welcome
 * by hand, so prediction is live without a server loop; the FakeServer is read only to see which
 * batches went out. Commands come from command_for keyed by sequence, so replayed_from can rebuild
 * the pose a replay should give.
 */
#include "session/prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../support/session_driver.h"
#include "../support/snapshot_source.h"
#include "common/console.h"
#include "net/fake_network.h"
#include "protocol/input_batch.h"
#include "protocol/server_messages.h"
#include "session/message_handling.h"

namespace ilvo {
namespace {

using test::TestSession;

constexpr ClientId ANA = 1;
const MoveState SPAWN{10.0f, 1.7f, -20.0f, 0.0f};

// Forward on odd steps, standing on even ones, turning as it goes: every
// step's result differs from the one before.
InputCommand command_for(std::uint32_t sequence) {
    // Yaw grows by 1000 per sequence and wraps in 16 bits, so neighbouring steps never give the
    // same pose.
    const std::uint8_t buttons = sequence % 2 == 1 ? BUTTON_FORWARD : 0;
    return InputCommand{buttons, static_cast<std::uint16_t>(sequence * 1000), 0};
}

class Prediction : public ::testing::Test {
protected:
    void SetUp() override {
        // One frame first, then the Welcome is handled directly, with slot 2 and SPAWN as the
        // starting pose that later tests compare against.
        ASSERT_TRUE(session.frame());
        handle_server_message(state(), encode_tagged(Welcome{2, 60, 30, SPAWN}), session.world());
    }
    ClientState& state() { return session.state(); }
    OwnPlayer& own() { return session.state().own; }

    void predict(std::uint32_t steps) {
        for (std::uint32_t i = 0; i < steps; ++i) {
            // The command is chosen by the sequence it is about to get, so command_for(s) is the
            // command recorded under s and replayed_from can rebuild it.
            predict_local_player(state(), command_for(own().sequence + 1), session.world());
        }
    }
    const InputRecord& record(std::uint32_t sequence) {
        // Linear search by sequence; a missing record fails the test and returns the front record
        // so the test can continue.
        for (std::size_t i = 0; i < own().history.size(); ++i) {
            if (own().history[i].sequence == sequence) return own().history[i];
        }
        ADD_FAILURE() << "no record " << sequence;
        return own().history.front();
    }
    // The pose after replaying the commands after `sequence` from `pose`.
    MoveState replayed_from(MoveState pose, std::uint32_t sequence) {
        // Steps from sequence + 1 through the newest sequence, the span that a reconcile at
        // sequence replays.
        for (std::uint32_t s = sequence + 1; s <= own().sequence; ++s) {
            pose = step_movement(pose, command_for(s), session.world());
        }
        return pose;
    }
    void reconcile(std::uint32_t acked, const MoveState& server_pose) {
        reconcile_own_player(state(), acked, server_pose, session.world());
    }
    std::vector<InputBatch> batches_sent() {
        std::vector<InputBatch> batches;
        // Drains the server's unreliable channel, where every message is expected to decode as an
        // InputBatch.
        while (std::optional<Message> message = server.receive(ANA, NetChannel::Unreliable)) {
            std::optional<InputBatch> batch = decode_client_input(*message);
            EXPECT_TRUE(batch);
            if (batch) batches.push_back(*batch);
        }
        return batches;
    }

    ConsoleCapture console;
    FakeServer server{4};
    TestSession session{std::make_unique<FakeClient>(server, ANA, "ana"), "ana", test::key_of(1)};
};

TEST(PredictionBeforeWelcome, CommandsAreLostAndNoBatchGoesOut) {
    FakeServer server(4);
    TestSession session(std::make_unique<FakeClient>(server, ANA, "ana"), "ana", test::key_of(1));
    // No Welcome is handled here, so walking frames neither step, record nor send.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.frame(test::walk_forward()));
    EXPECT_EQ(session.state().own.sequence, 0u);
    EXPECT_TRUE(session.state().own.history.empty());
    EXPECT_EQ(session.state().own.current, MoveState{});
    EXPECT_FALSE(server.receive(ANA, NetChannel::Unreliable));
}

TEST_F(Prediction, EachStepMovesThePlayerAndIsRemembered) {
    predict(1);
    EXPECT_EQ(own().sequence, 1u);
    EXPECT_EQ(own().previous, SPAWN);
    EXPECT_EQ(own().current, step_movement(SPAWN, command_for(1), session.world()));
    EXPECT_NE(own().current, SPAWN);
    ASSERT_EQ(own().history.size(), 1u);
    EXPECT_EQ(own().history.front(), (InputRecord{1, command_for(1), own().current}));
}

TEST_F(Prediction, BatchesRepeatTheEightNewestCommands) {
    for (std::uint32_t step = 1; step <= 10; ++step) {
        predict(1);
        flush_network(state());
        const std::vector<InputBatch> batches = batches_sent();
        ASSERT_EQ(batches.size(), 1u) << step;
        const InputBatch& batch = batches[0];
        EXPECT_EQ(batch.acked_tick, NO_SNAPSHOT_TICK) << "no snapshot accepted yet";
        EXPECT_EQ(batch.newest_sequence, step);
        // Step 1 carries one command; step 8 and later carry the eight newest, ending at
        // newest_sequence, which sequence_of maps back from each index.
        ASSERT_EQ(batch.commands.size(), std::min<std::size_t>(step, 8)) << step;
        for (std::size_t j = 0; j < batch.commands.size(); ++j) {
            EXPECT_EQ(batch.commands[j], command_for(batch.sequence_of(j))) << step << " " << j;
        }
    }
}

TEST_F(Prediction, BatchesAcknowledgeTheNewestAcceptedSnapshot) {
    test::SnapshotSource source;
    predict(1);
    // Accepting the snapshot for tick 40 makes the next batch acknowledge 40 instead of
    // NO_SNAPSHOT_TICK.
    handle_snapshot(state(), source.make(40, std::nullopt, 0, SPAWN), session.world());
    flush_network(state());
    const std::vector<InputBatch> batches = batches_sent();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].acked_tick, 40);
}

TEST_F(Prediction, TheHistoryKeepsThe512NewestRecords) {
    predict(600);
    EXPECT_EQ(own().history.size(), INPUT_HISTORY_LENGTH);
    // 600 − 512 + 1 = 89, because the oldest 88 records were dropped first.
    EXPECT_EQ(own().history.front().sequence, 89u);
    EXPECT_EQ(own().history[INPUT_HISTORY_LENGTH - 1].sequence, 600u);
}

TEST_F(Prediction, AMatchingAcknowledgementDropsRecordsAndReplaysNothing) {
    predict(14);
    const MoveState before = own().current;
    // Acknowledging 10 with its own recorded pose drops records 1 to 10, keeps 11 to 14, and
    // leaves the pose and offset alone.
    reconcile(10, record(10).pose);
    EXPECT_EQ(own().mispredictions, 0u);
    EXPECT_EQ(own().history.front().sequence, 11u);
    EXPECT_EQ(own().history.size(), 4u);
    EXPECT_EQ(own().current, before);
    EXPECT_EQ(own().correction, Vec3{});
}

TEST_F(Prediction, AResultDifferingInTheFeetAloneIsAMispredictionAndReplays) {
    predict(14);
    MoveState server_pose = record(10).pose;
    // A difference in the feet alone is enough to count as a misprediction.
    server_pose.feet += 0.25f;
    const MoveState expected = replayed_from(server_pose, 10);
    reconcile(10, server_pose);
    EXPECT_EQ(own().mispredictions, 1u);
    EXPECT_EQ(own().current, expected);
    EXPECT_EQ(own().history.front().sequence, 11u);
    // history[3] is sequence 14, the newest record, and the replay rewrites its pose.
    EXPECT_EQ(own().history[3].pose, expected) << "stored poses follow the replay";
}

TEST_F(Prediction, AnAcknowledgementOlderThanEveryRecordReplaysAllWithoutCounting) {
    predict(20);
    // Afterwards, records 16 to 20 remain.
    reconcile(15, record(15).pose);
    const MoveState server_pose{12.0f, 1.7f, -21.0f, 0.0f};
    // Sequence 3 is older than every remaining record, so nothing is dropped or counted, and all
    // five records are replayed from the server pose.
    reconcile(3, server_pose);
    EXPECT_EQ(own().mispredictions, 0u);
    EXPECT_EQ(own().history.size(), 5u);
    EXPECT_EQ(own().current, replayed_from(server_pose, 15));
}

TEST_F(Prediction, ASmallCorrectionIsHiddenByTheOffsetAndALargeOneJumps) {
    const struct {
        const char* name;
        float shift;
        Vec3 offset;
    } cases[] = {
        {"1.5 m", 1.5f, {-1.5f, 0.0f, 0.0f}},
        {"2.5 m", 2.5f, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        // Each case starts with no offset; the second case builds on the history left by the
        // first.
        own().correction = Vec3{};
        // Standing still: a replay keeps the server's shift as it is.
        predict_local_player(state(), InputCommand{}, session.world());
        predict_local_player(state(), InputCommand{}, session.world());
        const MoveState drawn_before = own().current;
        const MoveState previous_before = own().previous;
        // The server's pose for the step before the newest, shifted along x.
        MoveState server_pose = record(own().sequence - 1).pose;
        server_pose.x += c.shift;
        reconcile(own().sequence - 1, server_pose);
        // current and previous both move by the full shift, so the gap between them stays the
        // same.
        EXPECT_FLOAT_EQ(own().current.x, drawn_before.x + c.shift) << c.name;
        EXPECT_FLOAT_EQ(own().previous.x, previous_before.x + c.shift) << c.name;
        // At 1.5 m the offset is −1.5, cancelling the shift where the player is drawn; at 2.5 m
        // the offset is zero and the player jumps.
        EXPECT_FLOAT_EQ(own().correction.x, c.offset.x) << c.name;
        EXPECT_EQ(own().correction.y, c.offset.y) << c.name;
        EXPECT_EQ(own().correction.z, c.offset.z) << c.name;
    }
}

TEST_F(Prediction, TheCorrectionFadesWithATimeConstantOfATenthOfASecond) {
    own().correction = Vec3{-1.0f, 0.5f, 2.0f};
    // A 0.1 s step with a time constant of 0.1 s scales each component by e^−1 ≈ 0.368, so −1
    // becomes about −0.368.
    fade_correction(own(), 0.1f);
    EXPECT_NEAR(own().correction.x, -std::exp(-1.0f), 1e-6f);
    EXPECT_NEAR(own().correction.y, 0.5f * std::exp(-1.0f), 1e-6f);
    EXPECT_NEAR(own().correction.z, 2.0f * std::exp(-1.0f), 1e-6f);
}

}  // namespace
}  // namespace ilvo
