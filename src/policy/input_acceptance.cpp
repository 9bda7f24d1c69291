#include "policy/input_acceptance.h"

#include <algorithm>

namespace ilvo {

std::vector<InputQueueEntry> accept_new_inputs(std::uint32_t newest, std::span<const InputCommand> commands,
                                               std::uint32_t lo, std::uint32_t hi, std::uint32_t last_applied,
                                               std::uint32_t upper) {
    // The range comes from the caller; it must not reach past the batch.
    const std::size_t end = std::min<std::size_t>(hi, commands.size());
    std::vector<InputQueueEntry> accepted;
    for (std::size_t j = end; j > lo;) {
        --j;
        // Unsigned arithmetic: a position beyond the newest wraps to a huge
        // sequence, which the upper bound then rejects.
        const std::uint32_t sequence = newest - static_cast<std::uint32_t>(j);
        if (last_applied < sequence && sequence <= upper) accepted.push_back({sequence, commands[j]});
    }
    return accepted;
}

}  // namespace ilvo
