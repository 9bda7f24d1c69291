#pragma once
// A receiver's sent snapshots, which serve as its baselines: the last 64 by
// tick, each listing only the slots the receiver holds once it has applied
// that snapshot. A receiver holds the players around it, a small share of the
// 512 slots, so an entry is far smaller than the full table of slot states
// while any baseline can still be reproduced exactly.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/entity_state.h"

namespace ilvo {

// One slot a receiver holds, with its state as the receiver holds it.
struct HeldState {
    std::uint16_t slot = 0;
    EntityState state;  // always present
    bool operator==(const HeldState&) const = default;
};

class SparseSnapshotHistory {
public:
    // The slots held after the snapshot of `tick`, in ascending slot order,
    // or null when that tick is not held.
    const std::vector<HeldState>* find(std::int32_t tick) const;

    // Appends an entry as the newest, dropping the oldest beyond 64. `held`
    // lists present states in ascending slot order.
    void push(std::int32_t tick, std::span<const HeldState> held);

    std::size_t size() const { return entries_.size(); }

    // The heap memory the entries take, for the figures of the benchmark.
    std::size_t memory_bytes() const;

private:
    struct Entry {
        std::int32_t tick = 0;
        std::vector<HeldState> held;
    };
    // Grows to 64 entries, each with room for a player per plot, then the
    // oldest is overwritten in place, keeping its allocation.
    std::vector<Entry> entries_;
    std::size_t oldest_ = 0;
};

}  // namespace ilvo
