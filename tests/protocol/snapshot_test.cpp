/*
 * Exercises the delta snapshot path from server to client. On the server, a SnapshotBuilder takes
 * as baseline the history entry for the tick the client acknowledged and accepts per-slot deltas
 * until its byte budget or the slot range refuses them. Its finish writes the message and records
 * in SnapshotHistory the states the client will hold. On the client, decode_snapshot accepts only
 * ticks newer than the last accepted one whose baseline it still holds, then stores the resulting
 * states in SnapshotRing under that tick. A seeded simulation over a lossy, reordering channel
 * checks that both sides agree at every accepted tick.
 */
#include "protocol/snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

namespace ilvo {
namespace {

// Pose passed to every builder; decoding tests expect it back unchanged in the header.
const MoveState POSE{1.0f, 2.7f, 3.0f, 1.0f};

// Test states differ only in the arguments given; the first field is always 1 and the last always
// 0, so equality depends on position and yaw alone.
EntityState at(std::uint16_t x, std::uint16_t y = 800, std::uint16_t z = 1000, std::uint16_t yaw = 0) {
    return EntityState{1, x, y, z, yaw, 0};
}

// A snapshot from a builder that was given these slots in order.
Message build(SnapshotHistory& history, std::optional<std::int32_t> acked, std::int32_t tick,
              const std::vector<std::pair<std::uint16_t, EntityState>>& slots) {
    // finish takes the history so the states this snapshot leaves the client holding are recorded
    // under tick. Once the client acknowledges that tick, a later build can use the entry as its
    // baseline.
    SnapshotBuilder builder(history, acked, tick, 0, POSE);
    for (const auto& [slot, state] : slots) builder.add(slot, state);
    return builder.finish(history);
}

// The header is the tick, the baseline, a 32-bit field and the four floats of the pose: 4 + 4 + 4
// + 16 = 28 bytes. With no acknowledgement the baseline is -1, and an empty snapshot ends with a
// two-byte zero count, 30 bytes in all.
TEST(SnapshotHeader, LayoutIs28BytesThenTheCount) {
    SnapshotHistory history;
    SnapshotBuilder builder(history, std::nullopt, 0x01020304, 0xA0B0C0D0, MoveState{1.0f, -2.0f, 0.5f, 0.0f});
    const Message m = builder.finish(history);
    EXPECT_EQ(m, (Message{0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xD0, 0xC0, 0xB0, 0xA0, 0x00, 0x00, 0x80,
                          0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // write_snapshot_header alone must produce exactly the builder's first 28 bytes, so the two
    // writers cannot drift apart.
    Message header;
    write_snapshot_header(header, SnapshotHeader{0x01020304, -1, 0xA0B0C0D0, MoveState{1.0f, -2.0f, 0.5f, 0.0f}});
    EXPECT_EQ(header, Message(m.begin(), m.begin() + 28));
}

TEST(SnapshotHistory, KeepsTheNewest64ByTick) {
    SnapshotHistory history;
    EntityStates states{};
    // Pushing ticks 1 to 65 overflows the 64 entries by one. The oldest, tick 1, is dropped, ticks
    // 2 through 65 remain, and tick 66 was never pushed.
    for (std::int32_t tick = 1; tick <= 65; ++tick) {
        states[0] = at(static_cast<std::uint16_t>(tick));
        history.push(tick, states);
    }
    EXPECT_EQ(history.size(), 64u);
    EXPECT_EQ(history.find(1), nullptr);
    ASSERT_NE(history.find(2), nullptr);
    EXPECT_EQ((*history.find(2))[0], at(2));
    ASSERT_NE(history.find(65), nullptr);
    EXPECT_EQ((*history.find(65))[0], at(65));
    EXPECT_EQ(history.find(66), nullptr);
}

TEST(SnapshotBuilder, BaselineIsTheAcknowledgedEntryOrNothing) {
    SnapshotHistory history;
    // The history now holds only tick 10, with slot 5 present.
    build(history, std::nullopt, 10, {{5, at(100)}});
    struct Case {
        const char* what;
        std::optional<std::int32_t> acked;
        std::int32_t baseline_tick;
        bool slot_known;
    };
    const Case cases[] = {
        {"nothing acknowledged", std::nullopt, -1, false},
        {"an acknowledged tick in the history", 10, 10, true},
        {"an acknowledged tick not in the history", 9, -1, false},
    };
    // An acknowledged tick missing from the history is treated like no acknowledgement. The
    // baseline tick reads -1 and slot 5 counts as unknown again.
    for (const Case& c : cases) {
        SnapshotBuilder builder(history, c.acked, 12, 0, POSE);
        EXPECT_EQ(builder.baseline_tick(), c.baseline_tick) << c.what;
        EXPECT_EQ(builder.baseline()[5].is_present(), c.slot_known) << c.what;
    }
}

TEST(SnapshotBuilder, AnUnacknowledgedHistoryOf65FallsBackToNoBaseline) {
    SnapshotHistory history;
    // Each build records one entry, so after 65 ticks tick 1 has left the history, exactly as in
    // the history test.
    for (std::int32_t tick = 1; tick <= 65; ++tick) build(history, std::nullopt, tick, {{0, at(1)}});
    // The client acknowledged tick 1 and nothing since: it left the history.
    SnapshotBuilder builder(history, 1, 66, 0, POSE);
    EXPECT_EQ(builder.baseline_tick(), -1);
}

TEST(SnapshotBuilder, ABudgetOf1100BytesCarries89NewPlayers) {
    SnapshotHistory history;
    SnapshotBuilder builder(history, std::nullopt, 1, 0, POSE);
    std::size_t added = 0;
    // With no baseline each new player costs a 12-byte delta after the 30 bytes of header and
    // count. That gives 30 + 89 × 12 = 1098; a 90th would reach 1110, past the 1100-byte budget,
    // so add returns false from slot 89 on.
    for (std::uint16_t slot = 0; slot < 120; ++slot) added += builder.add(slot, at(slot)) ? 1 : 0;
    EXPECT_EQ(added, 89u);
    EXPECT_TRUE(builder.budget_limited());
    EXPECT_EQ(builder.delta_count(), 89u);
    const Message m = builder.finish(history);
    EXPECT_EQ(m.size(), 30u + 89u * 12u);
    // The count sits at bytes 28 and 29, low byte first.
    EXPECT_EQ(m[28] | (m[29] << 8), 89);
    // The history records only what was sent: slot 88 is present, while refused slot 89 stays
    // absent.
    const EntityStates& sent = *history.find(1);
    EXPECT_TRUE(sent[88].is_present());
    EXPECT_FALSE(sent[89].is_present());
}

TEST(SnapshotBuilder, NoSlotIsTakenOnceTheBudgetIsReached) {
    SnapshotHistory history;
    SnapshotBuilder builder(history, std::nullopt, 1, 0, POSE);
    for (std::uint16_t slot = 0; slot < 89; ++slot) ASSERT_TRUE(builder.add(slot, at(slot)));
    // 1098 bytes: a 12-byte delta does not fit, and a 3-byte removal after it is not taken either.
    EXPECT_FALSE(builder.add(200, at(1)));
    EXPECT_FALSE(builder.add(0, EntityState{}));
    // Neither refused add wrote anything, so the size is still the 1098 of the 89 accepted deltas.
    EXPECT_EQ(builder.size(), 1098u);
}

TEST(SnapshotBuilder, SlotsBeyond511AreRefused) {
    SnapshotHistory history;
    SnapshotBuilder builder(history, std::nullopt, 1, 0, POSE);
    // Slot 512 lies one past 0..511. It is refused without marking the builder budget limited and
    // without counting a delta.
    EXPECT_FALSE(builder.add(512, at(1)));
    EXPECT_FALSE(builder.budget_limited());
    EXPECT_EQ(builder.delta_count(), 0u);
}

TEST(SnapshotBuilder, HistoryRecordsWhatTheReceiverWillHold) {
    SnapshotHistory history;
    build(history, std::nullopt, 1, {{3, at(10)}, {4, at(20)}});
    // Tick 2 is built on acknowledged tick 1: slot 3 is removed, slot 4 moves and slot 7 appears.
    build(history, 1, 2, {{3, EntityState{}}, {4, at(25)}, {7, at(30)}});
    const EntityStates& held = *history.find(2);
    // A removal is recorded as a default EntityState, the same value a slot that was never filled
    // holds.
    EXPECT_EQ(held[3], EntityState{});
    EXPECT_EQ(held[4], at(25));
    EXPECT_EQ(held[7], at(30));
}

TEST(DecodeSnapshot, AcceptsAndStoresUnderTheTick) {
    SnapshotHistory history;
    SnapshotRing ring;
    const Message first = build(history, std::nullopt, 5, {{3, at(10)}, {9, at(11, 12, 13, 14)}});
    const std::optional<DecodedSnapshot> decoded = decode_snapshot(ring, first);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->header, (SnapshotHeader{5, -1, 0, POSE}));
    EXPECT_EQ(decoded->changes, (std::vector<EntityChange>{{3, at(10)}, {9, at(11, 12, 13, 14)}}));
    // Acceptance moves last_accepted_tick to 5 and stores under 5 exactly the states the server
    // recorded for tick 5.
    EXPECT_EQ(ring.last_accepted_tick, 5);
    ASSERT_NE(ring.baselines.find(5), nullptr);
    EXPECT_EQ(*ring.baselines.find(5), *history.find(5));

    // Built against acknowledged tick 5, which the ring holds, so the client decodes it as a delta
    // on tick 5.
    const Message second = build(history, 5, 7, {{3, EntityState{}}, {9, at(111, 12, 13, 14)}});
    const std::optional<DecodedSnapshot> next = decode_snapshot(ring, second);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->header.baseline_tick, 5);
    EXPECT_EQ(next->changes, (std::vector<EntityChange>{{3, EntityState{}}, {9, at(111, 12, 13, 14)}}));
    EXPECT_EQ(*ring.baselines.find(7), *history.find(7));
    EXPECT_EQ(ring.decode_failures, 0u);
}

// A ring that has accepted tick 10 with slot 3 present.
SnapshotRing ring_at_tick_10() {
    SnapshotHistory history;
    SnapshotRing ring;
    EXPECT_TRUE(decode_snapshot(ring, build(history, std::nullopt, 10, {{3, at(50)}})));
    return ring;
}

// count is optional so a message can stop right after the header; deltas are raw bytes appended as
// given.
Message raw_snapshot(std::int32_t tick, std::int32_t baseline, std::optional<std::uint16_t> count,
                     const Message& deltas) {
    Message m;
    write_snapshot_header(m, SnapshotHeader{tick, baseline, 0, POSE});
    if (count) write_u16(m, *count);
    m.insert(m.end(), deltas.begin(), deltas.end());
    return m;
}

TEST(DecodeSnapshot, RejectionsAndWhatTheyCount) {
    struct Case {
        const char* what;
        Message bytes;
        std::uint64_t failures;
    };
    // Reference message that the ring accepts at the end of the test; the first case is this
    // message cut to 27 bytes.
    const Message complete = raw_snapshot(11, 10, 1, {3, 0, DELTA_YAW, 1, 0});
    // A too-short message, a stale tick or a missing or half count is refused without counting. A
    // missing baseline, a slot past 511, a small move for an absent slot, a cut delta or too few
    // deltas each add one failure.
    const Case cases[] = {
        {"fewer than 28 bytes", Message(complete.begin(), complete.begin() + 27), 0},
        {"the tick already accepted", raw_snapshot(10, -1, 0, {}), 0},
        {"an older tick", raw_snapshot(9, -1, 0, {}), 0},
        {"a baseline not in the ring", raw_snapshot(11, 8, 0, {}), 1},
        {"a baseline not in the ring, even without a count", raw_snapshot(11, 8, std::nullopt, {}), 1},
        {"no count", raw_snapshot(11, 10, std::nullopt, {}), 0},
        {"half a count", raw_snapshot(11, 10, std::nullopt, {1}), 0},
        {"a slot above 511", raw_snapshot(11, 10, 1, {0x00, 0x02, DELTA_REMOVED}), 1},
        {"a small move of a slot absent from the baseline", raw_snapshot(11, 10, 1, {4, 0, DELTA_SMALL_MOVE, 1, 1, 1}),
         1},
        {"a delta cut short", raw_snapshot(11, 10, 1, {3, 0, DELTA_YAW, 1}), 1},
        {"fewer deltas than counted", raw_snapshot(11, 10, 2, {3, 0, DELTA_YAW, 1, 0}), 1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh ring. A rejection must leave it as it was: last tick 10, one
        // baseline and unchanged states.
        SnapshotRing ring = ring_at_tick_10();
        const EntityStates before = *ring.baselines.find(10);
        EXPECT_FALSE(decode_snapshot(ring, c.bytes)) << c.what;
        EXPECT_EQ(ring.decode_failures, c.failures) << c.what;
        EXPECT_EQ(ring.last_accepted_tick, 10) << c.what;
        EXPECT_EQ(ring.baselines.size(), 1u) << c.what;
        EXPECT_EQ(*ring.baselines.find(10), before) << c.what;
    }
    SnapshotRing ring = ring_at_tick_10();
    EXPECT_TRUE(decode_snapshot(ring, complete));
}

TEST(DecodeSnapshot, TheFirstSnapshotNeedsNoBaseline) {
    SnapshotRing ring;
    // On an empty ring any baseline but -1 is missing, so the message counts as a failure and
    // nothing becomes accepted.
    EXPECT_FALSE(decode_snapshot(ring, raw_snapshot(3, 2, 0, {})));
    EXPECT_EQ(ring.decode_failures, 1u);
    EXPECT_FALSE(ring.last_accepted_tick);
    // Count 0 means no delta is read, so the two trailing bytes are ignored and the snapshot is
    // accepted with no changes.
    const std::optional<DecodedSnapshot> empty = decode_snapshot(ring, raw_snapshot(3, -1, 0, {0xAB, 0xCD}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->changes.empty());
    EXPECT_EQ(ring.last_accepted_tick, 3);
}

TEST(DecodeSnapshot, TicksCompareAsUnsignedNumbers) {
    // The server's tick counter is unsigned: past 2^31 its int32 turns negative
    // and must still count as newer, or the client would stop accepting.
    struct Case {
        const char* what;
        std::uint32_t accepted;
        std::uint32_t incoming;
        bool taken;
    };
    const Case cases[] = {
        {"the tick after 2^31 - 1", 0x7FFFFFFF, 0x80000000, true},
        {"a tick well past 2^31", 100, 0xC0000000, true},
        {"an ordinary newer tick", 10, 11, true},
        {"a small tick after one past 2^31", 0x80000000, 5, false},
        {"the same tick past 2^31", 0x80000001, 0x80000001, false},
    };
    for (const Case& c : cases) {
        SnapshotRing ring;
        // Ticks travel through the int32 header field. For accepted 0x80000000 and incoming 5, the
        // unsigned comparison finds 5 smaller and refuses it, whereas as int32 the accepted tick
        // would be negative and 5 would pass.
        ASSERT_TRUE(decode_snapshot(ring, raw_snapshot(static_cast<std::int32_t>(c.accepted), -1, 0, {}))) << c.what;
        const std::optional<DecodedSnapshot> next =
            decode_snapshot(ring, raw_snapshot(static_cast<std::int32_t>(c.incoming), -1, 0, {}));
        EXPECT_EQ(next.has_value(), c.taken) << c.what;
        // A refused tick leaves the earlier one as last accepted, and a stale refusal is not a
        // decode failure.
        EXPECT_EQ(static_cast<std::uint32_t>(*ring.last_accepted_tick), c.taken ? c.incoming : c.accepted) << c.what;
        EXPECT_EQ(ring.decode_failures, 0u) << c.what;
    }
}

// Server and client over a lossy, reordering channel: every snapshot the
// client accepts leaves in its ring exactly the states the server recorded
// for that tick, and once the channel clears the client sees every player.
TEST(SnapshotSync, HistoryAndRingAgreeOverMovesLossesAndAcknowledgements) {
    // The fixed seed makes every run follow the same random sequence.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> slot_pick(0, 511);
    std::uniform_int_distribution<int> step(-150, 150);
    std::uniform_int_distribution<int> anywhere(0, 65535);

    // Up to 60 players at random slots; a repeated slot pick overwrites the earlier one, so there
    // may be fewer.
    EntityStates truth{};
    for (int i = 0; i < 60; ++i)
        truth[static_cast<std::size_t>(slot_pick(rng))] = at(static_cast<std::uint16_t>(anywhere(rng)));

    SnapshotHistory history;
    SnapshotRing ring;
    std::optional<std::int32_t> server_acked;
    std::deque<Message> in_flight;  // server to client, may be delayed
    int accepted = 0;
    int limited = 0;

    for (std::int32_t tick = 1; tick <= 3000; ++tick) {
        // From tick 2901 the truth stops changing, and every snapshot and acknowledgement gets
        // through, so the client must converge on the truth.
        const bool calm = tick > 2900;  // no loss and few changes at the end
        if (!calm) {
            for (EntityState& state : truth) {
                if (state.is_present() && percent(rng) < 30) {
                    // One move in ten is scaled by 40, so x steps reach up to 6000 beside ordinary
                    // steps of at most 150.
                    const int big = percent(rng) < 10 ? 40 : 1;
                    state.x = static_cast<std::uint16_t>(std::clamp(state.x + step(rng) * big, 0, 65535));
                    state.z = static_cast<std::uint16_t>(std::clamp(state.z + step(rng), 0, 65535));
                    if (percent(rng) < 20) state.yaw = static_cast<std::uint16_t>(anywhere(rng));
                    if (percent(rng) < 10) state.pitch = static_cast<std::int8_t>(step(rng) / 2);
                }
            }
            // On about 5% of ticks a random slot is emptied, and on another 5% a new state is
            // placed into one.
            if (percent(rng) < 5) truth[static_cast<std::size_t>(slot_pick(rng))] = EntityState{};
            if (percent(rng) < 5)
                truth[static_cast<std::size_t>(slot_pick(rng))] = at(static_cast<std::uint16_t>(anywhere(rng)));
        }

        SnapshotBuilder builder(history, server_acked, tick, static_cast<std::uint32_t>(tick), POSE);
        // Every slot that differs from the baseline, starting at a rotating slot.
        const int first = static_cast<int>(tick % 512);
        for (int k = 0; k < 512; ++k) {
            const auto slot = static_cast<std::uint16_t>((first + k) % 512);
            const EntityState known = builder.baseline()[slot];
            // A slot absent both in the truth and in the baseline needs no delta.
            if (truth[slot] != known && (truth[slot].is_present() || known.is_present()))
                builder.add(slot, truth[slot]);
        }
        limited += builder.budget_limited() ? 1 : 0;
        Message snapshot = builder.finish(history);
        ASSERT_LE(snapshot.size(), SNAPSHOT_BUDGET);

        // Before the calm phase, about a quarter of snapshots are lost outright.
        if (calm || percent(rng) >= 25) in_flight.push_back(std::move(snapshot));
        // Deliver now, hold back, or deliver an older one late.
        while (!in_flight.empty() && (calm || percent(rng) < 70)) {
            // Usually the oldest message goes first, but one time in five the second-oldest jumps
            // ahead. The skipped one then arrives after a newer tick and is refused as stale,
            // which adds no decode failure.
            const std::size_t pick = !calm && in_flight.size() > 1 && percent(rng) < 20 ? 1 : 0;
            const Message message = in_flight[pick];
            in_flight.erase(in_flight.begin() + static_cast<std::ptrdiff_t>(pick));
            const std::optional<DecodedSnapshot> decoded = decode_snapshot(ring, message);
            if (!decoded) continue;
            ++accepted;
            const EntityStates* server_view = history.find(decoded->header.tick);
            ASSERT_NE(server_view, nullptr);
            // At each accepted tick the ring must hold exactly what the server history recorded
            // for that tick.
            ASSERT_EQ(*ring.baselines.find(decoded->header.tick), *server_view) << "tick " << decoded->header.tick;
        }
        // The acknowledgement travels back in input batches, which are lost too.
        if (ring.last_accepted_tick && (calm || percent(rng) >= 25)) {
            const std::int32_t ack = *ring.last_accepted_tick;
            // Acknowledgements are lost about a quarter of the time before the calm phase. The
            // server only ever raises its acknowledged tick and never past its own current tick.
            if ((!server_acked || ack > *server_acked) && ack <= tick) server_acked = ack;
        }
    }
    // More than half of the 3000 ticks must be accepted, at least one tick must hit the budget,
    // and no decode may fail.
    EXPECT_GT(accepted, 1500);
    EXPECT_GT(limited, 0);
    EXPECT_EQ(ring.decode_failures, 0u);
    ASSERT_TRUE(ring.last_accepted_tick);
    EXPECT_EQ(*ring.baselines.find(*ring.last_accepted_tick), truth);
}

}  // namespace
}  // namespace ilvo
