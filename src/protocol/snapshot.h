#pragma once
// Snapshots: the server's unreliable message that tells a client where the
// players around it are, coded against a baseline the client acknowledged,
// with the client's own authoritative pose for its reconciliation.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "protocol/entity_delta.h"
#include "protocol/entity_state.h"
#include "protocol/groups.h"
#include "protocol/message.h"
#include "protocol/snapshot_history.h"
#include "sim/movement.h"

namespace ilvo {

constexpr std::int32_t NO_BASELINE_TICK = -1;
constexpr std::size_t SNAPSHOT_HEADER_BYTES = 28;
// No snapshot is longer than this.
constexpr std::size_t SNAPSHOT_BUDGET = 1100;

struct SnapshotHeader {
    std::int32_t tick = 0;
    std::int32_t baseline_tick = NO_BASELINE_TICK;
    std::uint32_t last_applied_seq = 0;  // the receiver's last applied input command
    MoveState pose;                      // the receiver's pose after that command

    static auto fields(auto& self) { return std::tie(self.tick, self.baseline_tick, self.last_applied_seq, self.pose); }
    bool operator==(const SnapshotHeader&) const = default;
};

// Appends the 28 header bytes.
void write_snapshot_header(Message& buffer, const SnapshotHeader& header);

// The bytes of one snapshot: the header, then deltas until the byte budget
// is reached. Which slots go in, in what order, and against which baseline
// states is the caller's choice.
class SnapshotWriter {
public:
    // Writes into `buffer`, emptied first; it holds the snapshot once
    // finish() is called. Its memory is kept: a buffer used for snapshot
    // after snapshot is allocated once.
    SnapshotWriter(Message& buffer, const SnapshotHeader& header);

    // Codes the slot's change from `held` (what the receiver holds) to
    // `target` (absent: the slot leaves the receiver's view). False when the
    // delta would take the snapshot past the budget: nothing is appended, and
    // no later delta is taken either.
    bool add(std::uint16_t slot, const EntityState& held, const EntityState& target);

    std::size_t delta_count() const { return delta_count_; }
    bool budget_limited() const { return budget_limited_; }
    std::size_t size() const { return size_; }

    // Patches the delta count: the buffer holds the whole snapshot.
    void finish();

private:
    Message& message_;
    std::size_t size_ = 0;  // the bytes written so far
    std::size_t delta_count_ = 0;
    bool budget_limited_ = false;
};

// Builds one snapshot for one receiver. The baseline is the receiver's
// history entry of its acknowledged tick, or all slots absent (baseline tick
// -1) when nothing is acknowledged or that tick has left the history. The
// server loop chooses the slots and their order; the builder codes them
// against the baseline until the byte budget is reached.
class SnapshotBuilder {
public:
    SnapshotBuilder(const SnapshotHistory& history, std::optional<std::int32_t> acked_tick, std::int32_t tick,
                    std::uint32_t last_applied_seq, const MoveState& pose);

    // The states the receiver holds: "known" slots are present here.
    const EntityStates& baseline() const { return baseline_; }
    std::int32_t baseline_tick() const { return baseline_tick_; }

    // Codes the slot's target state (absent: the slot leaves the receiver's
    // view). False when nothing was appended: the delta would take the
    // snapshot past the budget (then no later slot is taken either) or the
    // slot does not exist.
    bool add(std::uint16_t slot, const EntityState& target);

    std::size_t delta_count() const { return writer_.delta_count(); }
    bool budget_limited() const { return writer_.budget_limited(); }
    std::size_t size() const { return writer_.size(); }

    // Patches the delta count, records (tick, the states the receiver will
    // hold) as the newest history entry and returns the message. The builder
    // is spent afterwards.
    Message finish(SnapshotHistory& history);

private:
    std::int32_t tick_;
    std::int32_t baseline_tick_ = NO_BASELINE_TICK;
    EntityStates baseline_{};
    EntityStates sent_{};
    Message message_;
    SnapshotWriter writer_;
};

// The server's tick counter is unsigned 32-bit and travels in an int32: ticks
// compare as their unsigned bits, so a tick past 2^31 is still newer.
constexpr bool tick_is_newer(std::int32_t tick, std::int32_t than) {
    return static_cast<std::uint32_t>(tick) > static_cast<std::uint32_t>(than);
}

// The client's side: the last 64 accepted snapshots, the newest accepted tick
// (acknowledged in every input batch) and the decode failures.
struct SnapshotRing {
    SnapshotHistory baselines;
    std::optional<std::int32_t> last_accepted_tick;
    std::uint64_t decode_failures = 0;
};

struct DecodedSnapshot {
    SnapshotHeader header;
    std::vector<EntityChange> changes;  // in message order; an absent state is a removal
};

// Decodes and accepts a snapshot, or returns none and keeps the ring as it
// was. A short message and a late or repeated tick are dropped silently; a
// receiver's pose with a coordinate that is NaN or infinite, a baseline the
// ring does not hold and a malformed delta also count as decode failures.
std::optional<DecodedSnapshot> decode_snapshot(SnapshotRing& ring, Bytes message);

}  // namespace ilvo
