#pragma once
// The per-player request cooldowns, on the monotonic clock. A request is on
// cooldown while now is earlier than its instant; a new slot starts with
// every instant in the past.

#include <chrono>

#include "server/tick/server_clock.h"

namespace ilvo {

// After any Interact, and after a node worked without a tool.
constexpr std::chrono::milliseconds INTERACT_COOLDOWN{600};
constexpr std::chrono::milliseconds BARE_HANDS_COOLDOWN{1500};
// Shared by placing, dismantling and repairing.
constexpr std::chrono::milliseconds BUILDING_COOLDOWN{150};
// After a teleport that happened.
constexpr std::chrono::seconds TELEPORT_COOLDOWN{5};

struct RequestCooldowns {
    Instant interact{};
    Instant teleport{};
    Instant building{};
};

constexpr bool on_cooldown(Instant until, Instant now) { return now < until; }

}  // namespace ilvo
