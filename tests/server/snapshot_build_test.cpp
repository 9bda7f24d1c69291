/*
 * Tests how the server builds per-receiver snapshots: which players fit the byte budget, which
 * baseline a delta is taken against, how leaving players are encoded, and that the client's
 * decoded ring matches the server's history. SnapshotLink plays both ends for one receiver: each
 * send rebuilds the current table, builds the receiver's snapshot and, unless marked lost, decodes
 * it into the client ring. Acknowledge copies the ring's last accepted tick into the receiver's
 * slot, which lets later snapshots use a baseline. A stub connection records what build_snapshots
 * sends, and the last test checks the sparse history's memory as entries grow.
 */
#include "server/snapshots/snapshot_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "protocol/snapshot.h"
#include "scene/layout.h"
#include "scene/zone.h"
#include "server/movement/move_bodies.h"
#include "snapshot_fixture.h"

namespace ilvo {
namespace {

using test::place;

// View radius given to every snapshot build.
constexpr float R = 160.0f;
constexpr std::uint16_t RECEIVER = 0;
constexpr ClientId CLIENT = 77;

// The server's side of one receiver and the client's side of it.
class SnapshotLink {
public:
    explicit SnapshotLink(Players& players) : players_(players) {}

    // The snapshot of `tick`, decoded by the client unless it is lost.
    std::optional<DecodedSnapshot> send(std::uint32_t tick, bool lost = false) {
        // Rebuilt on each send so it reflects pose changes made since the last one.
        auto current = std::make_unique<CurrentTable>();
        build_current_table(players_, *current);
        // Building also pushes this tick into the receiver's snapshot history, whose size the
        // baseline test counts.
        last = build_snapshot(*current, players_.slots[RECEIVER], tick, R, *work_);
        message = work_->message;
        // A lost snapshot skips decoding and leaves the ring untouched, as if the packet never
        // arrived.
        if (lost) return std::nullopt;
        return decode_snapshot(ring, message);
    }

    // The client's acknowledgement reaches the server.
    void acknowledge() {
        // Nothing is acknowledged until the ring has accepted a snapshot.
        if (ring.last_accepted_tick) {
            players_.slots[RECEIVER].last_acked_tick = static_cast<std::uint32_t>(*ring.last_accepted_tick);
        }
    }

    SnapshotRing ring;
    SnapshotFigures last;
    Message message;

private:
    Players& players_;
    std::unique_ptr<SnapshotWork> work_ = std::make_unique<SnapshotWork>();
};

std::vector<std::uint16_t> slots_of(const DecodedSnapshot& snapshot) {
    std::vector<std::uint16_t> slots;
    for (const EntityChange& change : snapshot.changes) slots.push_back(change.slot);
    return slots;
}

Players receiver_with_crowd(std::size_t others) {
    Players players = empty_players();
    // The receiver is the only slot given a client id, at the origin.
    place(players, RECEIVER, 0.0f, 0.0f, 0, CLIENT);
    // Slot k stands k metres ahead: the nearer, the higher its priority.
    for (std::uint16_t k = 1; k <= others; ++k) place(players, k, 0.0f, -static_cast<float>(k));
    return players;
}

TEST(BuildSnapshot, ABudgetOf1100BytesTakesTheHighestPrioritiesFirstAndTheRestCatchUp) {
    Players players = receiver_with_crowd(120);
    SnapshotLink link(players);

    // Nothing acknowledged yet, so every player goes in full.
    const std::optional<DecodedSnapshot> first = link.send(2);
    ASSERT_TRUE(first);
    std::vector<std::uint16_t> nearest;
    for (std::uint16_t k = 1; k <= 89; ++k) nearest.push_back(k);
    EXPECT_EQ(slots_of(*first), nearest);
    EXPECT_TRUE(link.last.budget_limited);
    EXPECT_EQ(link.last.deltas, 89u);
    // A 30-byte header plus 89 full deltas of 12 bytes is 1098; a 90th would pass 1100.
    EXPECT_EQ(link.message.size(), 30u + 89u * 12u);

    // Not acknowledged: the next one is full again, and those left out, their
    // priority grown while they waited, now get in ahead of farther ones sent before.
    const std::optional<DecodedSnapshot> second = link.send(4);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->changes.size(), 89u);
    const std::vector<std::uint16_t> second_slots = slots_of(*second);
    // Slots 90 to 120, left out of the first, must all be in the second.
    for (std::uint16_t k = 90; k <= 120; ++k) {
        EXPECT_NE(std::find(second_slots.begin(), second_slots.end(), k), second_slots.end()) << k;
    }
    EXPECT_TRUE(link.last.budget_limited);

    // Acknowledged: the idle players it holds cost nothing, the rest fit.
    link.acknowledge();
    const std::optional<DecodedSnapshot> third = link.send(6);
    ASSERT_TRUE(third);
    // Against acknowledged tick 4 the 89 idle players it holds add no delta; only the 31 not in it
    // are sent.
    EXPECT_EQ(third->header.baseline_tick, 4);
    EXPECT_EQ(third->changes.size(), 120u - 89u);
    EXPECT_FALSE(link.last.budget_limited);
    // Baseline plus changes give all 120 players in the client's copy of tick 6.
    for (std::uint16_t k = 1; k <= 120; ++k) EXPECT_TRUE(link.ring.baselines.find(6)->at(k).is_present()) << k;
}

TEST(BuildSnapshot, TheBaselineIsTheAcknowledgedSnapshotWhileTheHistoryHoldsIt) {
    struct Case {
        const char* what;
        std::uint32_t snapshots;  // sent before, at ticks 1, 2, ...
        std::optional<std::uint32_t> acked;
        std::int32_t baseline_tick;
        std::size_t deltas;  // the one moved player against it, or the two in full
    };
    // Baseline tick -1 means none. The history holds at most 64 snapshots, so after 65 sends tick
    // 1 is gone; tick 0 was never sent.
    const Case cases[] = {
        {"nothing acknowledged: everything in full", 3, std::nullopt, -1, 2},
        {"the acknowledged snapshot: only the change", 3, 2u, 2, 1},
        {"the oldest of 64 still held", 64, 1u, 1, 1},
        {"acknowledged, then 64 more sent: it left the history", 65, 1u, -1, 2},
        {"a tick that was never a snapshot", 3, 0u, -1, 2},
    };
    for (const Case& c : cases) {
        Players players = receiver_with_crowd(2);
        SnapshotLink link(players);
        for (std::uint32_t tick = 1; tick <= c.snapshots; ++tick) link.send(tick);
        players.slots[RECEIVER].last_acked_tick = c.acked;
        // Only slot 2 moves: one delta against a valid baseline, otherwise both players in full.
        players.slots[2].pose.x += 1.0f;
        const std::optional<DecodedSnapshot> next = link.send(100);
        ASSERT_TRUE(next) << c.what;
        EXPECT_EQ(next->header.baseline_tick, c.baseline_tick) << c.what;
        EXPECT_EQ(link.last.deltas, c.deltas) << c.what;
        // The count includes the send at tick 100, capped at 64.
        EXPECT_EQ(players.slots[RECEIVER].snapshot_history.size(), std::min<std::size_t>(c.snapshots + 1, 64))
            << c.what;
    }
}

TEST(BuildSnapshot, TheHeaderCarriesTheReceiversPoseAndLastAppliedCommand) {
    Players players = receiver_with_crowd(0);
    PlayerSlot& receiver = players.slots[RECEIVER];
    receiver.pose = MoveState{1.5f, 3.25f, -7.0f, 1.55f};
    receiver.last_applied_seq = 4321;
    SnapshotLink link(players);
    // A tick above the int32 range travels as the same 32 bits, read back through the cast.
    const std::optional<DecodedSnapshot> snapshot = link.send(0x80000004u);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->header,
              (SnapshotHeader{static_cast<std::int32_t>(0x80000004u), -1, 4321, MoveState{1.5f, 3.25f, -7.0f, 1.55f}}));
    EXPECT_TRUE(snapshot->changes.empty());
    EXPECT_EQ(link.message.size(), 30u);
}

TEST(BuildSnapshot, PlayersThatLeaveAreRemovedAheadOfEveryOtherDelta) {
    struct Case {
        const char* what;
        void (*leave)(Players&);
    };
    // Both ways of leaving must give the same removal: an emptied slot, or a pose more than 15
    // beyond R.
    const Case cases[] = {
        {"its slot is emptied", [](Players& players) { players.slots[3].occupant = Occupant{}; }},
        {"it walks beyond R + 15", [](Players& players) { players.slots[3].pose.z = -(R + 16.0f); }},
    };
    for (const Case& c : cases) {
        Players players = receiver_with_crowd(5);
        SnapshotLink link(players);
        link.send(2);
        link.acknowledge();
        for (std::uint16_t k = 1; k <= 5; ++k) players.slots[k].pose.x += 0.5f;
        c.leave(players);
        const std::optional<DecodedSnapshot> next = link.send(4);
        ASSERT_TRUE(next) << c.what;
        // The removal of slot 3 comes first, then the other moved players in slot order.
        ASSERT_EQ(slots_of(*next), (std::vector<std::uint16_t>{3, 1, 2, 4, 5})) << c.what;
        EXPECT_FALSE(next->changes[0].state.is_present()) << c.what;
        // Flags 128 and nothing more: slot, flags, then the next delta.
        EXPECT_EQ(link.message[30 + 2], 128) << c.what;
        // The client's copy of tick 4 no longer holds slot 3.
        EXPECT_FALSE(link.ring.baselines.find(4)->at(3).is_present()) << c.what;
    }
}

TEST(BuildSnapshot, TheClientsRingEqualsTheHistoryDespiteLostSnapshots) {
    static const CollisionWorld world = build_collision_world(SceneLayout{});
    Players players = empty_players();
    PlayerSlot& receiver = place(players, RECEIVER, 0.0f, 0.0f, 0, CLIENT);
    receiver.last_command.buttons = BUTTON_FORWARD;
    for (std::uint16_t k = 1; k <= 150; ++k) {
        const float angle = static_cast<float>(k) * 0.7f;
        // A spiral widening by 1.3 per index reaches 195, so some bots lie within R and some
        // beyond it.
        PlayerSlot& bot = place(players, k, std::sin(angle) * k * 1.3f, std::cos(angle) * k * 1.3f);
        bot.wander = first_wander_state(k, bot.pose);
    }
    SnapshotLink link(players);
    // A fixed seed makes the losses, about one in ten, the same on every run.
    std::mt19937 random(7);
    std::size_t lost = 0;
    for (std::uint32_t tick = 1; tick <= 600; ++tick) {
        move_bodies(players, world);
        // The receiver walks by its own commands, queued as a client would.
        receiver.input_queue.push_back(InputQueueEntry{tick, InputCommand{BUTTON_FORWARD, 12000, 0}});
        // Bodies move every tick; snapshots go out every second tick.
        if (tick % 2 != 0) continue;
        const bool drop = random() % 10 == 0;
        lost += drop ? 1 : 0;
        const std::optional<DecodedSnapshot> decoded = link.send(tick, drop);
        ASSERT_EQ(decoded.has_value(), !drop) << "tick " << tick;
        ASSERT_LE(link.message.size(), SNAPSHOT_BUDGET);
        // After a lost send this repeats the last accepted tick, so the server keeps a baseline
        // the client really has.
        link.acknowledge();
    }
    EXPECT_GT(lost, 15u);
    const SparseSnapshotHistory& history = players.slots[RECEIVER].snapshot_history;
    std::size_t compared = 0;
    // Ticks 474 to 600 in steps of 2 are the 64 most recent snapshots, all still in the history.
    for (std::int32_t tick = 600 - 2 * 63; tick <= 600; tick += 2) {
        const EntityStates* decoded = link.ring.baselines.find(tick);
        const std::vector<HeldState>* sent = history.find(tick);
        ASSERT_NE(sent, nullptr) << "tick " << tick;
        if (decoded == nullptr) continue;  // lost on the way
        EntityStates expected{};
        // The history holds only present slots, so they are laid over a value-initialised table.
        for (const HeldState& held : *sent) expected[held.slot] = held.state;
        EXPECT_EQ(*decoded, expected) << "tick " << tick;
        ++compared;
    }
    EXPECT_GT(compared, 50u);
    EXPECT_EQ(link.ring.decode_failures, 0u);
}

// A connection layer that only keeps what is sent.
class SentMessages final : public ServerConnections {
public:
    Status update(Duration) override { return {}; }
    std::optional<ServerEvent> next_event() override { return std::nullopt; }
    std::optional<Message> receive(ClientId, NetChannel) override { return std::nullopt; }
    // The span only views the caller's bytes, so they are copied into a Message to keep them.
    void send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) override {
        sent.push_back({client, channel, Message(message.begin(), message.end())});
    }
    void send_packets() override {}
    void disconnect(ClientId) override {}
    void disconnect_all() override {}
    void trust(ClientId) override {}
    std::optional<ConnectionStats> stats(ClientId) const override { return std::nullopt; }
    std::optional<NetAddress> client_address(ClientId) const override { return std::nullopt; }

    struct Sent {
        ClientId client;
        NetChannel channel;
        Message message;
    };
    std::vector<Sent> sent;
};

TEST(BuildSnapshots, EveryHumanGetsOneOnTheUnreliableChannelAndTheStatisticsCountThem) {
    Players players = empty_players();
    // Slot 0 and slots 3 to 122 have no client id and get no snapshot; the humans are 501, 502 and
    // 503.
    place(players, 0, 0.0f, 0.0f);
    place(players, 1, 5.0f, 0.0f, 0, 501);
    place(players, 2, 10.0f, 0.0f, 0, 502);
    // 120 bystanders near the first two humans fill both their budgets, as in the budget test.
    for (std::uint16_t k = 3; k < 123; ++k) place(players, k, 0.0f, static_cast<float>(k));
    place(players, 300, 1000.0f, 0.0f, 0, 503);  // alone, far away
    SentMessages network;
    TickStats stats;
    const auto tables = std::make_unique<SnapshotTables>();
    // The tables are the shared work space for every receiver of this tick.
    build_snapshots(8, players, R, network, stats, *tables);

    ASSERT_EQ(network.sent.size(), 3u);
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // Sent in slot order: 501, 502, 503.
        EXPECT_EQ(network.sent[i].client, 501u + i);
        EXPECT_EQ(network.sent[i].channel, NetChannel::Unreliable);
        bytes += network.sent[i].message.size();
    }
    // The human at slot 300 sees no one, so it gets the bare 30-byte header.
    EXPECT_EQ(network.sent[2].message.size(), 30u);
    EXPECT_EQ(stats.snapshots, 3u);
    EXPECT_EQ(stats.snapshot_bytes, bytes);
    // Only the two near humans hit the budget, each at 89 deltas.
    EXPECT_EQ(stats.snapshot_deltas, 89u + 89u);
    EXPECT_EQ(stats.budget_limited, 2u);
}

// A crowd forming around a receiver: what it holds grows snapshot by
// snapshot from one player to one on every plot, and no entry grows with it.
TEST(SparseSnapshotHistory, EntriesKeepTheirMemoryAsACrowdFormsAndHoldWhatWasPushed) {
    SparseSnapshotHistory history;
    // Puts count entries on even slots, each stamped with the tick so entries of different ticks
    // differ.
    const auto held_of = [](std::size_t count, std::int32_t tick) {
        std::vector<HeldState> held;
        for (std::size_t i = 0; i < count; ++i) {
            held.push_back(HeldState{static_cast<std::uint16_t>(i * 2),
                                     EntityState{1, static_cast<std::uint16_t>(tick), 7, 9, 0, 0}});
        }
        return held;
    };
    std::int32_t tick = 0;
    // Fills all 64 entries with one held state each before measuring memory.
    for (; tick < 64; ++tick) history.push(tick, held_of(1, tick));
    const std::size_t memory = history.memory_bytes();
    for (std::size_t count = 1; count <= PLOT_COUNT; ++count, ++tick) {
        history.push(tick, held_of(count, tick));
        // Memory stays the same as entries grow to one per plot.
        ASSERT_EQ(history.memory_bytes(), memory) << count << " held";
    }
    EXPECT_EQ(history.size(), 64u);
    for (std::int32_t back = 0; back < 64; ++back) {
        const std::vector<HeldState>* found = history.find(tick - 1 - back);
        ASSERT_NE(found, nullptr);
        // The newest entry holds PLOT_COUNT states and each older one one fewer.
        EXPECT_EQ(*found, held_of(PLOT_COUNT - static_cast<std::size_t>(back), tick - 1 - back));
    }
    // The 65th most recent tick is gone.
    EXPECT_EQ(history.find(tick - 65), nullptr);
}

}  // namespace
}  // namespace ilvo
