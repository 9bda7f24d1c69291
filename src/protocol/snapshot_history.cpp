/*
 * Keeps recent tick-stamped state tables in a vector used as a ring: push appends until 64
 * entries, then overwrites the entry at oldest_, and find scans from newest to oldest.
 */
#include "protocol/snapshot_history.h"

namespace ilvo {

const EntityStates* SnapshotHistory::find(std::int32_t tick) const {
    // Newest first: the acknowledged tick is usually a recent one.
    for (std::size_t i = entries_.size(); i > 0; --i) {
        // Before the ring fills, oldest_ stays 0, so this index is plain i - 1.
        const Entry& entry = entries_[(oldest_ + i - 1) % entries_.size()];
        if (entry.tick == tick) return &entry.states;
    }
    return nullptr;
}

void SnapshotHistory::push(std::int32_t tick, const EntityStates& states) {
    if (entries_.size() < SNAPSHOT_HISTORY_LENGTH) {
        entries_.push_back(Entry{tick, states});
        return;
    }
    Entry& oldest = entries_[oldest_];
    oldest.tick = tick;
    oldest.states = states;
    oldest_ = (oldest_ + 1) % SNAPSHOT_HISTORY_LENGTH;
}

}  // namespace ilvo
