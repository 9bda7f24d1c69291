// The movement input, the movement step and the snapshots as the tick runs
// them, over the in-memory connection layer.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "protocol/input_batch.h"
#include "protocol/snapshot.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using test::ServerTest;

// The fixture keeps one SnapshotRing as the client's decoding state, read again by the later acks
// and checks.
class MovementTick : public ServerTest {
protected:
    // Every snapshot the client has been sent, decoded in turn.
    std::vector<DecodedSnapshot> take_snapshots(FakeClient& client) {
        std::vector<DecodedSnapshot> snapshots;
        // Drains every unreliable message, decoding each through the shared ring in arrival order.
        while (const std::optional<Message> message = client.receive(NetChannel::Unreliable)) {
            std::optional<DecodedSnapshot> decoded = decode_snapshot(ring, *message);
            EXPECT_TRUE(decoded);
            if (decoded) snapshots.push_back(std::move(*decoded));
        }
        return snapshots;
    }

    void send_batch(FakeClient& client, std::uint32_t newest, const std::vector<InputCommand>& commands) {
        // Acknowledges the newest tick the ring accepted, or NO_SNAPSHOT_TICK before any snapshot
        // was accepted.
        const std::int32_t acked = ring.last_accepted_tick.value_or(NO_SNAPSHOT_TICK);
        client.send(NetChannel::Unreliable, encode_client_input(acked, newest, commands));
        client.send_packets();
    }

    // A client logged in as `name` whose player stands at `pose`.
    FakeClient& player_at(ClientId id, const std::string& name, const MoveState& pose) {
        FakeClient& client = joined_client(id, name);
        // Set after joining so the test, not the join, chooses where the player stands.
        slot_of(id).pose = pose;
        return client;
    }

    // logged_in maps the client id to a slot index; at() throws for a client that is not logged
    // in.
    PlayerSlot& slot_of(ClientId id) { return server_->players.slots[server_->players.logged_in.at(id)]; }

    SnapshotRing ring;
};

TEST_F(MovementTick, SnapshotsGoOutEvery60OverTheSnapshotRateTicks) {
    struct Case {
        const char* what;
        std::uint32_t snapshot_hz;
        std::uint32_t interval;  // in ticks
    };
    const Case cases[] = {
        {"30 Hz: every second tick", 30, 2},
        {"7 Hz: every eighth", 7, 8},
        {"0 Hz counts as 1 Hz: every sixtieth", 0, 60},
        {"above 60 Hz: every tick", 100, 1},
    };
    for (const Case& c : cases) {
        ServerConfig config = this->config();
        config.snapshot_hz = c.snapshot_hz;
        server_.reset();  // the previous case's, which holds the database
        Server& server = start(config);
        FakeClient& client = player_at(5, "ana", MoveState{0.0f, 1.7f, 0.0f, 0.0f});
        // A fresh ring for each case, since each case starts a new server whose ticks start again
        // at 1.
        ring = SnapshotRing{};
        std::vector<std::uint32_t> ticks;
        std::vector<std::uint32_t> expected;
        for (std::uint32_t tick = 1; tick <= 120; ++tick) {
            run_tick(server);
            for (const DecodedSnapshot& snapshot : take_snapshots(client)) {
                ticks.push_back(static_cast<std::uint32_t>(snapshot.header.tick));
            }
            // Snapshots are expected on multiples of the interval, e.g. at 7 Hz on ticks 8, 16, …,
            // 120.
            if (tick % c.interval == 0) expected.push_back(tick);
        }
        EXPECT_EQ(ticks, expected) << c.what;
    }
}

TEST_F(MovementTick, AClientMovesByItsBatchesAndSeesItsMoveAndTheBotsInItsSnapshots) {
    ServerConfig config = this->config();
    config.bots = 2;
    Server& server = start(config);
    // Beside the first bot, the second a little farther.
    const MoveState bot = server.players.slots[0].pose;
    // The player stands 2 units along x from bot 0, and bot 1 is moved 6 units farther along z so
    // bot 0 is the nearer.
    const MoveState start_pose{bot.x + 2.0f, bot.y, bot.z, bot.feet};
    server.players.slots[1].pose = MoveState{bot.x + 2.0f, bot.y, bot.z + 6.0f, bot.feet};
    FakeClient& client = player_at(9, "ana", start_pose);

    const InputCommand walk{BUTTON_FORWARD, 16384, 0};
    // Three commands, sequences 1 to 3, all applied on tick 1 by the new player's credit.
    send_batch(client, 3, {walk, walk, walk});
    run_tick(server);
    MoveState expected = start_pose;
    for (int i = 0; i < 3; ++i) expected = step_movement(expected, walk, server.collision);
    const PlayerSlot& slot = slot_of(9);
    EXPECT_EQ(slot.pose, expected) << "the credit of a new player lets three commands through";
    EXPECT_EQ(slot.last_applied_seq, 3u);
    EXPECT_TRUE(take_snapshots(client).empty()) << "tick 1 is no snapshot tick";

    run_tick(server);
    std::vector<DecodedSnapshot> snapshots = take_snapshots(client);
    ASSERT_EQ(snapshots.size(), 1u);
    // Tick 2 is the first snapshot tick here, and the header carries the applied sequence 3 and
    // the pose after the three steps.
    EXPECT_EQ(snapshots[0].header, (SnapshotHeader{2, -1, 3, expected}));
    ASSERT_EQ(snapshots[0].changes.size(), 2u) << "both bots stand within the radius";
    EXPECT_EQ(snapshots[0].changes[0].slot, 0u) << "the nearer bot first";

    // The bots walk on; once acknowledged, only what changed comes.
    send_batch(client, 3, {walk});
    for (int i = 0; i < 10; ++i) run_tick(server);
    snapshots = take_snapshots(client);
    // Ticks 3 to 12 hold five snapshot ticks: 4, 6, 8, 10 and 12.
    ASSERT_EQ(snapshots.size(), 5u);
    EXPECT_EQ(slot.last_acked_tick, 2u);
    for (const DecodedSnapshot& snapshot : snapshots) EXPECT_EQ(snapshot.header.baseline_tick, 2);
    // The baseline the ring last accepted must hold both bots at their current server positions,
    // quantised, so the delta snapshots carried their walk.
    const EntityStates& seen = *ring.baselines.find(*ring.last_accepted_tick);
    for (const std::uint16_t index : {0, 1}) {
        const MoveState& pose = server.players.slots[index].pose;
        EXPECT_EQ(seen[index].x, quantise_coordinate(pose.x, POSITION_OFFSET_XZ)) << "bot " << index;
        EXPECT_EQ(seen[index].z, quantise_coordinate(pose.z, POSITION_OFFSET_XZ)) << "bot " << index;
    }
    EXPECT_NE(server.players.slots[0].pose, bot) << "the bot walked";
}

}  // namespace
}  // namespace ilvo
