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
#include "protocol/entity_delta.h"
#include "protocol/message.h"
#include "server/player_slot.h"
#include "server/snapshot_candidates.h"
#include "server/snapshot_history.h"
#include "server/tick_stats.h"

namespace ilvo {

struct BuiltSnapshot {
    Message message;
    std::size_t deltas = 0;
    bool budget_limited = false;
};

// What one receiver's snapshot needs for a moment, kept from receiver to
// receiver within a snapshot tick.
struct SnapshotWork {
    EntityStates baseline{};  // all absent between receivers
    std::vector<SnapshotCandidate> candidates;
    std::vector<EntityChange> sent;
    std::vector<HeldState> held;
};

// The snapshot of `tick` for `receiver`; records what it carries in the
// receiver's history and resets the priorities of the players it carries.
BuiltSnapshot build_snapshot(const CurrentTable& current, PlayerSlot& receiver, std::uint32_t tick,
                             float interest_radius, SnapshotWork& work);

// Builds and sends the snapshot of `tick` to every human, in slot order, and
// counts them in `stats`.
void build_snapshots(std::uint32_t tick, Players& players, float interest_radius, ServerConnections& connections,
                     TickStats& stats);

}  // namespace ilvo
