#include "server/snapshots/snapshot_history.h"

#include <algorithm>

#include "protocol/snapshot_history.h"
#include "scene/zone.h"

namespace ilvo {
namespace {

// A receiver holds at most one player per plot: an entry made with room for
// them all never grows. Growing them one by one as a crowd forms cost a
// reallocation per receiver and snapshot for over a hundred snapshots, a
// millisecond and more of each snapshot tick with 216 receivers.
constexpr std::size_t ENTRY_ROOM = PLOT_COUNT;

}  // namespace

const std::vector<HeldState>* SparseSnapshotHistory::find(std::int32_t tick) const {
    // Newest first: the acknowledged tick is usually a recent one.
    for (std::size_t i = entries_.size(); i > 0; --i) {
        const Entry& entry = entries_[(oldest_ + i - 1) % entries_.size()];
        if (entry.tick == tick) return &entry.held;
    }
    return nullptr;
}

void SparseSnapshotHistory::push(std::int32_t tick, std::span<const HeldState> held) {
    if (entries_.size() < SNAPSHOT_HISTORY_LENGTH) {
        entries_.reserve(SNAPSHOT_HISTORY_LENGTH);
        Entry& entry = entries_.emplace_back(Entry{tick, {}});
        entry.held.reserve(std::max(ENTRY_ROOM, held.size()));
        entry.held.assign(held.begin(), held.end());
        return;
    }
    Entry& oldest = entries_[oldest_];
    oldest.tick = tick;
    oldest.held.assign(held.begin(), held.end());
    oldest_ = (oldest_ + 1) % SNAPSHOT_HISTORY_LENGTH;
}

std::size_t SparseSnapshotHistory::memory_bytes() const {
    std::size_t bytes = entries_.capacity() * sizeof(Entry);
    for (const Entry& entry : entries_) bytes += entry.held.capacity() * sizeof(HeldState);
    return bytes;
}

}  // namespace ilvo
