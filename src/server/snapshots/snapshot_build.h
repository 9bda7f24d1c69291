#pragma once
// Each human player's view of the players around it, on every snapshot tick:
// one unreliable message with its own pose and the deltas of the players in
// its view against the baseline it acknowledged, in priority order up to the
// byte budget. What it was sent joins its history, the baselines of later
// snapshots; a lost snapshot costs only the deltas it carried, which the next
// one repeats against the same baseline.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/connections.h"
#include "protocol/message.h"
#include "server/player_slot.h"
#include "server/snapshots/snapshot_candidates.h"
#include "server/snapshots/snapshot_history.h"
#include "server/tick/tick_stats.h"

namespace ilvo {

// What went into a snapshot, for the statistics.
struct SnapshotFigures {
    std::size_t bytes = 0;
    std::size_t deltas = 0;
    bool budget_limited = false;
};

// What one receiver's snapshot needs for a moment, kept from receiver to
// receiver within a snapshot tick.
struct SnapshotWork {
    // The receiver's baseline, then what it holds once it has this snapshot;
    // all absent between receivers.
    EntityStates table{};
    std::vector<SnapshotCandidate> candidates;
    std::vector<HeldState> held;
    Message message;  // the snapshot last built
};

// The snapshot of `tick` for `receiver`, into `work.message`; records what it
// carries in the receiver's history and resets the priorities of the players
// it carries.
SnapshotFigures build_snapshot(const CurrentTable& current, PlayerSlot& receiver, std::uint32_t tick,
                               float interest_radius, SnapshotWork& work);

// The tables of a snapshot tick, some 30 KB, kept from tick to tick so that
// once they have grown a snapshot tick allocates nothing.
struct SnapshotTables {
    CurrentTable current;
    SnapshotWork work;
};

// Builds and sends the snapshot of `tick` to every human, in slot order, and
// counts them in `stats`.
void build_snapshots(std::uint32_t tick, Players& players, float interest_radius, ServerConnections& connections,
                     TickStats& stats, SnapshotTables& tables);

}  // namespace ilvo
