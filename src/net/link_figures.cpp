/*
 * Turns the byte counts gathered between calls, and ENet's running packet counts, into per-second
 * rates and a loss share once per window; stats reports the last closed window's figures.
 */
#include "net/link_figures.h"

#include <algorithm>
#include <chrono>

namespace ilvo {
void LinkFigures::advance(Duration now, std::uint32_t packets_sent, std::uint32_t packets_lost) {
    const Duration elapsed = now - window_start_;
    // Until a full window passes, the counts keep growing and the previous figures stand.
    if (elapsed < FIGURES_WINDOW) return;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    sent_rate_ = static_cast<double>(sent_) / seconds;
    received_rate_ = static_cast<double>(received_) / seconds;
    // ENet sets both counts back to zero together.
    const bool restarted = packets_sent < packets_sent_before_ || packets_lost < packets_lost_before_;
    // Before 100 and now 150 gives 50 in the window; now 20 means the counts restarted, so all 20
    // count.
    const std::uint32_t sent_packets = restarted ? packets_sent : packets_sent - packets_sent_before_;
    const std::uint32_t lost_packets = restarted ? packets_lost : packets_lost - packets_lost_before_;
    // No packets sent means no loss; the share never exceeds 1.
    loss_ = sent_packets == 0 ? 0.0 : std::min(1.0, static_cast<double>(lost_packets) / sent_packets);
    packets_sent_before_ = packets_sent;
    packets_lost_before_ = packets_lost;
    sent_ = 0;
    received_ = 0;
    window_start_ = now;
}

ConnectionStats LinkFigures::stats(double rtt_seconds) const {
    return {rtt_seconds, loss_, sent_rate_, received_rate_};
}

}  // namespace ilvo
