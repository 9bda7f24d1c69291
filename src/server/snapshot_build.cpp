/*
 * Builds and sends each human receiver's snapshot for one tick. build_snapshots fills the current
 * table once, then reuses one SnapshotWork for every receiver. build_snapshot loads the receiver's
 * acknowledged history entry into work.baseline and ranks the candidates. It writes their deltas
 * against that baseline until the writer refuses one. It then records the resulting held set in
 * the receiver's history and leaves the baseline all absent for the next receiver. held_after
 * works out that held set by merging the baseline with what was sent.
 */
#include "server/snapshot_build.h"

#include <algorithm>
#include <memory>
#include <span>

#include "protocol/snapshot.h"

namespace ilvo {
namespace {

// The baseline's slots with this snapshot's changes applied: what the
// receiver holds once it has this snapshot. Both lists end in slot order.
void held_after(std::span<const HeldState> known, std::vector<EntityChange>& sent, std::vector<HeldState>& held) {
    // The merge assumes `known` is already in slot order, as every list this function produces is.
    // `sent` arrives in priority order, so sorting it by slot lets one forward pass merge the two.
    std::sort(sent.begin(), sent.end(), [](const EntityChange& a, const EntityChange& b) { return a.slot < b.slot; });
    held.clear();
    auto next_known = known.begin();
    for (const EntityChange& change : sent) {
        while (next_known != known.end() && next_known->slot < change.slot) held.push_back(*next_known++);
        // A sent slot replaces its baseline entry. An absent target drops the slot, since only
        // present states are held. Known {2,5,9} with sent {5 absent, 7 present} gives {2,7,9}.
        if (next_known != known.end() && next_known->slot == change.slot) ++next_known;
        if (change.state.is_present()) held.push_back(HeldState{change.slot, change.state});
    }
    // Known slots past the last sent one carry over unchanged.
    held.insert(held.end(), next_known, known.end());
}

}  // namespace

BuiltSnapshot build_snapshot(const CurrentTable& current, PlayerSlot& receiver, std::uint32_t tick,
                             float interest_radius, SnapshotWork& work) {
    // Ticks travel as the int32 of their bits.
    const std::vector<HeldState>* acknowledged =
        receiver.last_acked_tick ? receiver.snapshot_history.find(static_cast<std::int32_t>(*receiver.last_acked_tick))
                                 : nullptr;
    // With no acknowledged tick left in the history, the snapshot is written against an empty
    // baseline, so every candidate counts as a newcomer.
    const std::int32_t baseline_tick =
        acknowledged ? static_cast<std::int32_t>(*receiver.last_acked_tick) : NO_BASELINE_TICK;
    const std::span<const HeldState> known =
        acknowledged ? std::span<const HeldState>(*acknowledged) : std::span<const HeldState>();
    // work.baseline is all absent on entry; only the known slots are filled here.
    for (const HeldState& held : known) work.baseline[held.slot] = held.state;

    const MoveState& pose = receiver.pose;
    const Receiver viewer{receiver.index, Vec3{pose.x, pose.y, pose.z}, facing_of(receiver.last_command.yaw)};
    select_candidates(current, viewer, known, work.baseline, interest_radius, receiver.snapshot_priorities,
                      work.candidates);

    SnapshotWriter writer(
        SnapshotHeader{static_cast<std::int32_t>(tick), baseline_tick, receiver.last_applied_seq, receiver.pose});
    work.sent.clear();
    for (const SnapshotCandidate& candidate : work.candidates) {
        // An out-of-view player is sent as the absent state so that the receiver drops it.
        const EntityState target = candidate.out_of_view ? EntityState{} : current.states[candidate.slot];
        // Candidates come in descending priority. The first delta the writer refuses ends the
        // snapshot, and the rest wait for a later one.
        if (!writer.add(candidate.slot, work.baseline[candidate.slot], target)) break;
        // A sent player's priority starts again from zero, while unsent players keep their
        // accumulated priority and climb the order.
        receiver.snapshot_priorities[candidate.slot] = 0.0f;
        work.sent.push_back(EntityChange{candidate.slot, target});
    }

    // This must run while `known` still points at the history entry, before the push below.
    held_after(known, work.sent, work.held);
    // The baseline lives in the history, whose oldest entry the push may reuse.
    for (const HeldState& held : known) work.baseline[held.slot] = EntityState{};
    receiver.snapshot_history.push(static_cast<std::int32_t>(tick), work.held);
    BuiltSnapshot built;
    built.deltas = writer.delta_count();
    built.budget_limited = writer.budget_limited();
    built.message = writer.finish();
    return built;
}

void build_snapshots(std::uint32_t tick, Players& players, float interest_radius, ServerConnections& connections,
                     TickStats& stats) {
    // Some 25 KB of tables: on the heap rather than the server thread's stack.
    const auto current = std::make_unique<CurrentTable>();
    build_current_table(players, *current);
    const auto work = std::make_unique<SnapshotWork>();
    for (PlayerSlot& receiver : players.slots) {
        // Bots and empty slots get no snapshot.
        if (receiver.occupant.kind != OccupantKind::human) continue;
        const BuiltSnapshot snapshot = build_snapshot(*current, receiver, tick, interest_radius, *work);
        stats.snapshots += 1;
        stats.snapshot_bytes += snapshot.message.size();
        stats.snapshot_deltas += snapshot.deltas;
        if (snapshot.budget_limited) stats.budget_limited += 1;
        connections.send(receiver.occupant.client, NetChannel::Unreliable, snapshot.message);
    }
}

}  // namespace ilvo
