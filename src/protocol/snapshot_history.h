#pragma once
// The last 64 snapshots by tick, each with the full table of slot states that
// the receiver holds once it has applied that snapshot. The server keeps one
// per receiving player to find the baseline a client acknowledged; the client
// keeps one to decode deltas against the baseline the server chose.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/entity_state.h"

namespace ilvo {

constexpr std::size_t SNAPSHOT_HISTORY_LENGTH = 64;

class SnapshotHistory {
public:
    // The states recorded under the tick, or null when that tick is not held.
    const EntityStates* find(std::int32_t tick) const;

    // Appends an entry as the newest, dropping the oldest beyond 64.
    void push(std::int32_t tick, const EntityStates& states);

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::int32_t tick = 0;
        EntityStates states{};
    };
    // Grows to 64 entries, then the oldest is overwritten in place.
    std::vector<Entry> entries_;
    std::size_t oldest_ = 0;
};

}  // namespace ilvo
