/*
 * Checks how take_input_batch moves a client's input batch into a player slot. Only commands newer
 * than last_queued_seq are appended to input_queue, oldest first, and last_acked_tick may move
 * forward. Each case builds batches the way a client sends them, newest command first, and runs
 * them on a fresh human slot. It then compares the queue, the last queued sequence and the
 * acknowledged tick with a table. Every command is built from its own sequence, so reading the
 * queue back also shows that each command stayed with its sequence.
 */
#include "server/movement/input_intake.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/input_batch.h"

namespace ilvo {
namespace {

// The command of sequence s, told apart from the others by its yaw.
InputCommand command_of(std::uint32_t sequence) {
    // The yaw of 1000 + sequence makes each command unique, so queued_sequences can check that the
    // entry for sequence s carries command s.
    return InputCommand{BUTTON_FORWARD, static_cast<std::uint16_t>(1000 + sequence), 0};
}

// A batch as a client sends it: `count` commands, newest first, ending at `newest`.
Message batch(std::uint32_t newest, std::uint32_t count, std::int32_t acked = NO_SNAPSHOT_TICK) {
    std::vector<InputCommand> commands;
    // Sequences count down from newest. When count exceeds newest they pass 0 and wrap as unsigned
    // values, so batch(1, 2) carries 1 and then 0.
    for (std::uint32_t j = 0; j < count; ++j) commands.push_back(command_of(newest - j));
    return encode_client_input(acked, newest, commands);
}

// Each case starts from a new slot, so one case cannot leak into the next.
PlayerSlot human() { return new_player_slot(3, Occupant::human(9), MoveState{}, Appearance{}); }

std::vector<std::uint32_t> queued_sequences(const PlayerSlot& slot) {
    std::vector<std::uint32_t> sequences;
    for (const InputQueueEntry& entry : slot.input_queue) {
        // Fails when an entry's command is not the one built for its sequence, which is what a
        // shifted or reversed copy would give.
        EXPECT_EQ(entry.command, command_of(entry.sequence)) << "sequence " << entry.sequence;
        sequences.push_back(entry.sequence);
    }
    return sequences;
}

std::vector<std::uint32_t> sequences(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint32_t> all;
    for (std::uint32_t s = first; s <= last; ++s) all.push_back(s);
    return all;
}

TEST(TakeInputBatch, QueuesTheNewCommandsOldestFirst) {
    struct Case {
        const char* what;
        std::uint32_t last_queued;
        std::vector<Message> batches;  // taken in one tick, in turn
        std::vector<std::uint32_t> queued;
        std::uint32_t last_queued_after;
    };
    // Together these cases cap the queue at 30, dropping the oldest: forty new commands keep 11 to
    // 40, and batches of 25 and 25 keep 21 to 50. A gap leaves its sequences unqueued (3 to 12
    // here), and last_queued_seq jumps to the batch's newest.
    const Case cases[] = {
        {"a first batch of sequence 1 with two commands queues only 1", 0, {batch(1, 2)}, {1}, 1},
        {"newest 10 with eight commands after 7 queues 8, 9, 10", 7, {batch(10, 8)}, {8, 9, 10}, 10},
        {"a batch that only repeats queued commands adds nothing", 10, {batch(10, 8)}, {}, 10},
        {"an older batch arriving late adds nothing", 10, {batch(9, 8)}, {}, 10},
        {"a gap after lost batches is skipped over", 2, {batch(20, 8)}, sequences(13, 20), 20},
        {"several batches in one tick are all taken", 0, {batch(3, 3), batch(4, 4), batch(6, 4)}, sequences(1, 6), 6},
        {"a batch announcing and carrying 40 commands is taken", 0, {batch(40, 40)}, sequences(11, 40), 40},
        {"a burst of 50 new commands leaves the newest 30", 0, {batch(25, 25), batch(50, 25)}, sequences(21, 50), 50},
        {"a batch of 9 bytes with count 0 queues nothing", 4, {batch(9, 0)}, {}, 4},
    };
    for (const Case& c : cases) {
        PlayerSlot slot = human();
        slot.last_queued_seq = c.last_queued;
        for (const Message& message : c.batches) take_input_batch(slot, message, 100);
        EXPECT_EQ(queued_sequences(slot), c.queued) << c.what;
        EXPECT_EQ(slot.last_queued_seq, c.last_queued_after) << c.what;
    }
}

TEST(TakeInputBatch, AcknowledgesOnlyNewerTicksUpToTheTickCount) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> held;
        std::uint32_t acked;  // as the batch carries it
        std::uint32_t tick_count;
        std::optional<std::uint32_t> after;
    };
    // Newer is judged across the 2^31 boundary: 0x80000002 counts as 18 ticks after 0x7FFFFFF0,
    // and the reverse as 18 before. Separately, a tick above the tick count is refused whether or
    // not one is held.
    const Case cases[] = {
        {"a first acknowledgement", std::nullopt, 8, 10, 8},
        {"a newer one", 8, 10, 10, 10},
        {"no snapshot yet leaves none", std::nullopt, NO_ACKED_TICK, 10, std::nullopt},
        {"no snapshot yet never replaces a held tick", 8, NO_ACKED_TICK, 10, 8},
        {"a tick above the tick count", std::nullopt, 11, 10, std::nullopt},
        {"a tick above the tick count after one held", 8, 11, 10, 8},
        {"an older tick", 8, 6, 10, 8},
        {"the held tick again", 8, 8, 10, 8},
        {"tick 0 before any other", std::nullopt, 0, 10, 0u},
        {"ticks past 2^31 are newer, not negative", 0x7FFFFFF0u, 0x80000002u, 0x80000010u, 0x80000002u},
        {"a tick below 2^31 is older than one past it", 0x80000002u, 0x7FFFFFF0u, 0x80000010u, 0x80000002u},
        {"the last tick before none is a tick", 0xFFFFFFF0u, 0xFFFFFFFEu, 0xFFFFFFFEu, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        PlayerSlot slot = human();
        slot.last_acked_tick = c.held;
        take_input_batch(slot, batch(1, 1, static_cast<std::int32_t>(c.acked)), c.tick_count);
        EXPECT_EQ(slot.last_acked_tick, c.after) << c.what;
    }
}

TEST(TakeInputBatch, AMalformedBatchIsIgnoredWholeAcknowledgementIncluded) {
    const Message whole = batch(5, 2, 7);
    Message cut = whole;
    // Byte 8 holds the command count, as the 8- and 9-byte cases show. Raising it to 3 announces a
    // command that the message lacks.
    cut[8] = 3;
    struct Case {
        const char* what;
        Message message;
    };
    const Case cases[] = {
        {"announcing 3 commands but carrying 2", cut},
        {"8 bytes: no count", Message(whole.begin(), whole.begin() + 8)},
        {"ending inside its second command", Message(whole.begin(), whole.end() - 1)},
    };
    // With tick count 10, acknowledgement 7 would be taken from a whole batch, so any held tick
    // here would mean part of a malformed batch was used.
    for (const Case& c : cases) {
        PlayerSlot slot = human();
        take_input_batch(slot, c.message, 10);
        EXPECT_EQ(slot.last_acked_tick, std::nullopt) << c.what;
        EXPECT_TRUE(slot.input_queue.empty()) << c.what;
        EXPECT_EQ(slot.last_queued_seq, 0u) << c.what;
    }
}

}  // namespace
}  // namespace ilvo
