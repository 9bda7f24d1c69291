/*
 * Converts the connection layer's figures and the session's counters into the units shown to the
 * player. Only the snapshot rate is derived here, from a counting window kept in ClientState.
 */
#include "session/net_stats.h"

namespace ilvo {
namespace {

constexpr double WINDOW_SECONDS = 1.0;

// Bytes to kilobits: 2500 bytes per second give 20 kbps.
double kilobits(double bytes) { return bytes * 8.0 / 1000.0; }

// Returns the rate of the last closed window. A new window starts at the reading that closed the
// old one, so windows last at least a second. Example: 75 snapshots over 1.5 s give 50 per second.
double snapshots_per_second(ClientState& state) {
    SnapshotWindow& window = state.snapshot_window;
    const Duration now = state.clock();
    const double elapsed = seconds_between(window.start, now);
    if (elapsed >= WINDOW_SECONDS) {
        window.per_second = static_cast<double>(window.received) / elapsed;
        window.received = 0;
        window.start = now;
    }
    return window.per_second;
}

}  // namespace

NetStats network_stats(ClientState& state) {
    const ConnectionStats link = state.connection->stats();
    return NetStats{.ping_ms = link.rtt_seconds * 1000.0,
                    .packet_loss = link.packet_loss,
                    .received_kbps = kilobits(link.bytes_received_per_second),
                    .sent_kbps = kilobits(link.bytes_sent_per_second),
                    .snapshots_per_second = snapshots_per_second(state),
                    .interpolation_delay_ms = state.interpolation.delay * 1000.0,
                    .mispredictions = state.own.mispredictions,
                    .decode_failures = state.snapshots.decode_failures};
}

std::optional<std::string> disconnect_reason_text(const ClientState& state) {
    const std::optional<DisconnectReason> reason = state.connection->disconnect_reason();
    if (!reason) return std::nullopt;
    return reason_text(*reason);
}

}  // namespace ilvo
