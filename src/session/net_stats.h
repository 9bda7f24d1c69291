#pragma once
// What the player is shown of the connection: the figures of the window
// title and the statistics line, and why the session ended.

#include <cstdint>
#include <optional>
#include <string>

#include "session/client_state.h"

namespace ilvo {

struct NetStats {
    double ping_ms = 0.0;
    double packet_loss = 0.0;  // fraction 0..1
    double received_kbps = 0.0;
    double sent_kbps = 0.0;
    double snapshots_per_second = 0.0;
    double interpolation_delay_ms = 0.0;
    std::uint64_t mispredictions = 0;
    std::uint64_t decode_failures = 0;
    bool operator==(const NetStats&) const = default;
};

// May be called any number of times per frame. The snapshot rate is counted
// over windows of at least a second: the first call after a window's second
// has passed closes it and starts the next.
NetStats network_stats(ClientState& state);

// The connection layer's reason once the connection has ended ("DisconnectedByServer",
// a channel's error text ...); none while it is up or still being set up.
std::optional<std::string> disconnect_reason_text(const ClientState& state);

}  // namespace ilvo
