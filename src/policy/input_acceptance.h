#pragma once
// Which movement commands of an input batch the server has not applied yet.
// Batches repeat the client's recent commands newest first, so one may arrive
// again or after a later one; each sequence number is applied once, in order.

#include "sim/movement.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ilvo {

struct InputQueueEntry {
    std::uint32_t sequence = 0;
    InputCommand command;

    bool operator==(const InputQueueEntry&) const = default;
};

// The commands at positions [lo, hi) of a batch (position 0 the newest, with
// sequence `newest`; position j has newest - j, wrapping) whose sequence lies
// above `last_applied` and at most `upper`, in ascending sequence order. The
// server loop passes lo = 0, hi = the command count and upper = newest; it then
// takes the last entry's sequence as its new `last_applied`. Positions past the
// end of `commands` are not looked at.
std::vector<InputQueueEntry> accept_new_inputs(std::uint32_t newest, std::span<const InputCommand> commands,
                                               std::uint32_t lo, std::uint32_t hi, std::uint32_t last_applied,
                                               std::uint32_t upper);

}  // namespace ilvo
