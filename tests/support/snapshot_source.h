#pragma once
// Snapshots as the server builds them for one receiver, for tests of the
// client's side.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "protocol/snapshot.h"

namespace ilvo::test {

struct SlotState {
    std::uint16_t slot = 0;
    EntityState state;  // absent: the slot leaves the receiver's view
};

inline EntityState standing_at(float x, float eye_y, float z, std::uint16_t yaw = 0) {
    return quantise_entity(x, eye_y, z, yaw, 0);
}

class SnapshotSource {
public:
    // The snapshot of `tick` coded against the acknowledged tick, or in full
    // when there is none or it has left the history.
    Message make(std::int32_t tick, std::optional<std::int32_t> acked_tick, std::uint32_t last_applied_seq,
                 const MoveState& pose, const std::vector<SlotState>& slots = {}) {
        SnapshotBuilder builder(history_, acked_tick, tick, last_applied_seq, pose);
        for (const SlotState& entry : slots) builder.add(entry.slot, entry.state);
        return builder.finish(history_);
    }

private:
    SnapshotHistory history_;
};

}  // namespace ilvo::test
