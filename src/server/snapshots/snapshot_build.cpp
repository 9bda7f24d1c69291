/*
 * Builds and sends each human receiver's snapshot for one tick, using tables kept from tick to
 * tick. work.table starts as the receiver's acknowledged baseline and takes each sent target as
 * the deltas are written. take_present then empties it into work.held, which both gives the held
 * set for the history and leaves the table all absent for the next receiver. Each message is built
 * into work.message and sent from there before the next receiver's build overwrites it.
 */
#include "server/snapshots/snapshot_build.h"

#include <algorithm>
#include <span>

#include "protocol/snapshot.h"

namespace ilvo {
namespace {

// The target of a player that leaves the receiver's view.
constexpr EntityState NOT_HELD{};

// Moves the slots present in `states` to `held`, in slot order, leaving
// every state absent.
void take_present(std::span<EntityState> states, std::vector<HeldState>& held) {
    held.clear();
    for (std::size_t slot = 0; slot < states.size(); ++slot) {
        // Slots are walked upward, so `held` comes out in slot order, as the merge of known
        // players in candidate selection expects.
        if (!states[slot].is_present()) continue;
        held.push_back(HeldState{static_cast<std::uint16_t>(slot), states[slot]});
        // This clearing is what keeps work.table all absent between receivers.
        states[slot] = EntityState{};
    }
}

// The receiver can hold only slots below this: those it held and those
// occupied now.
std::size_t used_slots(const CurrentTable& current, std::span<const HeldState> known) {
    // Only occupied or known slots can be present in the table, so the scan can stop past the
    // highest of them. If occupied ends at slot 40 and known ends at 57, it scans 58 slots.
    const std::size_t occupied = current.occupied.empty() ? 0 : current.occupied.back() + 1u;
    return std::max(occupied, known.empty() ? std::size_t{0} : known.back().slot + 1u);
}

}  // namespace

SnapshotFigures build_snapshot(const CurrentTable& current, PlayerSlot& receiver, std::uint32_t tick,
                               float interest_radius, SnapshotWork& work) {
    // Ticks travel as the int32 of their bits.
    const std::vector<HeldState>* acknowledged =
        receiver.last_acked_tick ? receiver.snapshot_history.find(static_cast<std::int32_t>(*receiver.last_acked_tick))
                                 : nullptr;
    const std::int32_t baseline_tick =
        acknowledged ? static_cast<std::int32_t>(*receiver.last_acked_tick) : NO_BASELINE_TICK;
    const std::span<const HeldState> known =
        acknowledged ? std::span<const HeldState>(*acknowledged) : std::span<const HeldState>();
    // Only the known slots are filled; every other slot is already absent.
    for (const HeldState& held : known) work.table[held.slot] = held.state;

    const MoveState& pose = receiver.pose;
    const Receiver viewer{receiver.index, Vec3{pose.x, pose.y, pose.z}, facing_of(receiver.last_command.yaw)};
    select_candidates(current, viewer, known, work.table, interest_radius, receiver.snapshot_priorities,
                      work.candidates);

    SnapshotWriter writer(work.message, SnapshotHeader{static_cast<std::int32_t>(tick), baseline_tick,
                                                       receiver.last_applied_seq, receiver.pose});
    for (const SnapshotCandidate& candidate : work.candidates) {
        // NOT_HELD gives the reference an absent state that lasts beyond this iteration.
        const EntityState& target = candidate.out_of_view ? NOT_HELD : current.states[candidate.slot];
        // The first delta the writer refuses ends the snapshot. Unsent candidates keep their
        // accumulated priority, and their table entries stay at the baseline.
        if (!writer.add(candidate.slot, work.table[candidate.slot], target)) break;
        receiver.snapshot_priorities[candidate.slot] = 0.0f;
        // The table becomes what the receiver holds once it has this snapshot.
        work.table[candidate.slot] = target;
    }

    // This runs after every sent target is in the table, and before the push, which may reuse the
    // entry that `known` points into.
    take_present(std::span<EntityState>(work.table).first(used_slots(current, known)), work.held);
    receiver.snapshot_history.push(static_cast<std::int32_t>(tick), work.held);
    // The message is finished before its size is read for the figures.
    writer.finish();
    return SnapshotFigures{work.message.size(), writer.delta_count(), writer.budget_limited()};
}

void build_snapshots(std::uint32_t tick, Players& players, float interest_radius, ServerConnections& connections,
                     TickStats& stats, SnapshotTables& tables) {
    build_current_table(players, tables.current);
    for (PlayerSlot& receiver : players.slots) {
        if (receiver.occupant.kind != OccupantKind::human) continue;
        const SnapshotFigures snapshot = build_snapshot(tables.current, receiver, tick, interest_radius, tables.work);
        stats.snapshots += 1;
        stats.snapshot_bytes += snapshot.bytes;
        stats.snapshot_deltas += snapshot.deltas;
        if (snapshot.budget_limited) stats.budget_limited += 1;
        connections.send(receiver.occupant.client, NetChannel::Unreliable, tables.work.message);
    }
}

}  // namespace ilvo
