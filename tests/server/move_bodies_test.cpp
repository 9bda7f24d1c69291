/*
 * Tests that move_bodies applies each human's queued commands under a per-tick credit, keeps the
 * queue at its limit and steps each bot along its wander walk. Each test fills a Players table,
 * queues commands through take_input_batch as a client batch would, and calls move_bodies once per
 * tick. It then replays the same commands or wander steps through step_movement on the same
 * collision world to get the expected pose.
 */
#include "server/movement/move_bodies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "protocol/input_batch.h"
#include "scene/layout.h"
#include "server/movement/input_intake.h"

namespace ilvo {
namespace {

// Built on the first call from a default SceneLayout and reused afterwards, so move_bodies and the
// replayed steps collide against one world.
const CollisionWorld& open_ground() {
    static const CollisionWorld world = build_collision_world(SceneLayout{});
    return world;
}

// The command of sequence s: walking, each at its own yaw, so that the pose
// tells which commands ran in which order.
InputCommand command_of(std::uint32_t sequence) {
    // The yaw wraps into 16 bits, e.g. sequence 1 gives 997 and sequence 66 gives 65802 − 65536 =
    // 266.
    return InputCommand{BUTTON_FORWARD, static_cast<std::uint16_t>(sequence * 997), 0};
}

// Every other slot stays as empty_players leaves it; the human with id 1 starts at the pose {5,
// 1.7, -5, 0}.
Players one_human_in_slot(std::uint16_t index) {
    Players players = empty_players();
    players.slots[index] = new_player_slot(index, Occupant::human(1), MoveState{5.0f, 1.7f, -5.0f, 0.0f}, {});
    return players;
}

// Queues the client's next `count` commands as one batch, newest first.
void send_commands(PlayerSlot& slot, std::uint32_t& sent, std::uint32_t count) {
    // A silent tick queues no batch at all rather than an empty one.
    if (count == 0) return;
    std::vector<InputCommand> commands;
    // With sent = 4 and count = 2 this pushes sequences 6 then 5, and the batch names 6 as its
    // newest while acknowledging no snapshot.
    for (std::uint32_t j = 0; j < count; ++j) commands.push_back(command_of(sent + count - j));
    sent += count;
    take_input_batch(slot, encode_client_input(NO_SNAPSHOT_TICK, sent, commands), 0);
}

TEST(MoveBodies, HumansMoveByTheirQueuedCommandsUnderTheCredit) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> sent_per_tick;
        std::vector<std::uint32_t> applied_per_tick;
    };
    // Ten silent ticks, then a burst of 10 expected to apply as 8, 1, 1 and 0, so all 10 are
    // applied by the end.
    const std::vector<std::uint32_t> stall(10, 0);
    std::vector<std::uint32_t> after_stall = stall;
    after_stall.insert(after_stall.end(), {10, 0, 0, 0});
    std::vector<std::uint32_t> applied_after_stall = stall;
    applied_after_stall.insert(applied_after_stall.end(), {8, 1, 1, 0});
    // The credit starts at 2: a new client may catch up by two commands.
    std::vector<std::uint32_t> two_a_tick_applied{2, 2};
    // Of 80 commands sent, 2 + 2 + 38 = 42 are applied, and the rest wait in the queue.
    two_a_tick_applied.insert(two_a_tick_applied.end(), 38, 1);
    const Case cases[] = {
        {"one command a tick moves one step a tick", std::vector<std::uint32_t>(40, 1),
         std::vector<std::uint32_t>(40, 1)},
        {"10 commands after 10 silent ticks: 8, then one a tick", after_stall, applied_after_stall},
        {"two commands a tick move one step a tick", std::vector<std::uint32_t>(40, 2), two_a_tick_applied},
        {"nothing sent, nothing moved", std::vector<std::uint32_t>(5, 0), std::vector<std::uint32_t>(5, 0)},
    };
    for (const Case& c : cases) {
        Players players = one_human_in_slot(4);
        PlayerSlot& slot = players.slots[4];
        MoveState expected = slot.pose;
        std::uint32_t sent = 0;
        std::vector<std::uint32_t> applied;
        for (const std::uint32_t count : c.sent_per_tick) {
            send_commands(slot, sent, count);
            // A copy taken before the tick, so the size drop counts what move_bodies took and the
            // copy's first `taken` entries are replayed; this relies on commands being taken from
            // the front in order.
            const std::deque<InputQueueEntry> waiting = slot.input_queue;
            move_bodies(players, open_ground());
            const std::size_t taken = waiting.size() - slot.input_queue.size();
            applied.push_back(static_cast<std::uint32_t>(taken));
            for (std::size_t i = 0; i < taken; ++i) {
                expected = step_movement(expected, waiting[i].command, open_ground());
                // Checked only on ticks that took something: the slot must record the sequence of
                // the last entry taken.
                EXPECT_EQ(slot.last_applied_seq, waiting[taken - 1].sequence) << c.what;
            }
        }
        EXPECT_EQ(applied, c.applied_per_tick) << c.what;
        EXPECT_EQ(slot.pose, expected) << c.what;
        // When nothing was ever applied last_applied_seq stays 0 and no last command is checked.
        if (slot.last_applied_seq > 0) {
            EXPECT_EQ(slot.last_command, command_of(slot.last_applied_seq)) << c.what;
        }
    }
}

// Two commands arrive each tick while far fewer are applied, so the queue must stop growing at
// INPUT_QUEUE_LIMIT.
TEST(MoveBodies, TheQueueOfAClientThatSendsTooFastStaysAtItsLimit) {
    Players players = one_human_in_slot(0);
    PlayerSlot& slot = players.slots[0];
    std::uint32_t sent = 0;
    for (int tick = 0; tick < 60; ++tick) {
        send_commands(slot, sent, 2);
        // Checked after each batch arrives, before that tick's move.
        ASSERT_LE(slot.input_queue.size(), INPUT_QUEUE_LIMIT);
        move_bodies(players, open_ground());
    }
    send_commands(slot, sent, 2);
    // The newest 30; the oldest were dropped unapplied.
    EXPECT_EQ(slot.input_queue.size(), INPUT_QUEUE_LIMIT);
    // After the final batch sent is 122, so the newest 30 are 93 through 122 (122 − 30 + 1 = 93).
    EXPECT_EQ(slot.input_queue.front().sequence, 93u);
    // The last applied was 91, so 92 was dropped by the final batch without running.
    EXPECT_EQ(slot.last_applied_seq, 91u);
}

TEST(MoveBodies, BotsTakeOneStepOfTheirWalkEveryTick) {
    Players players = empty_players();
    const MoveState spawn{30.0f, 1.7f, 40.0f, 0.0f};
    for (const std::uint16_t index : {2, 7}) {
        players.slots[index] = new_player_slot(index, Occupant::bot(), spawn, {});
        // Each bot's wander state is seeded with its slot index, which is why slots 2 and 7 end
        // apart.
        players.slots[index].wander = first_wander_state(index, spawn);
    }
    // A human with nothing queued stands still beside them.
    players.slots[5] = new_player_slot(5, Occupant::human(1), spawn, {});

    // Copied before any tick so the replay of slot 7 starts from the same wander state and spawn.
    WanderState wander = *players.slots[7].wander;
    MoveState pose = spawn;
    InputCommand command;
    for (int tick = 0; tick < 200; ++tick) {
        // One wander step from the current pose, then one movement step, as one tick of
        // move_bodies must do for the bot.
        std::tie(wander, command) = npc_wander_step(wander, pose);
        pose = step_movement(pose, command, open_ground());
        move_bodies(players, open_ground());
    }
    EXPECT_EQ(players.slots[7].pose, pose);
    EXPECT_EQ(players.slots[7].last_command, command);
    EXPECT_EQ(players.slots[7].wander->rng, wander.rng);
    EXPECT_NE(players.slots[2].pose, spawn);
    EXPECT_NE(players.slots[2].pose, players.slots[7].pose);
    EXPECT_EQ(players.slots[5].pose, spawn);
    EXPECT_FALSE(players.slots[6].occupied());
}

}  // namespace
}  // namespace ilvo
