#pragma once
// Bytes per second both ways and the share of packets lost, measured over
// windows of layer time. ENet gives the round-trip time itself.

#include <cstddef>
#include <cstdint>

#include "net/connections.h"

namespace ilvo {

class LinkFigures {
public:
    explicit LinkFigures(Duration start) : window_start_(start) {}

    void count_sent(std::size_t bytes) { sent_ += bytes; }
    void count_received(std::size_t bytes) { received_ += bytes; }

    // Closes the window once FIGURES_WINDOW has passed. The packet counts are
    // ENet's running counts, which ENet sets back to zero now and then.
    void advance(Duration now, std::uint32_t packets_sent, std::uint32_t packets_lost);

    ConnectionStats stats(double rtt_seconds) const;

private:
    Duration window_start_;
    std::size_t sent_ = 0;
    std::size_t received_ = 0;
    std::uint32_t packets_sent_before_ = 0;
    std::uint32_t packets_lost_before_ = 0;
    double sent_rate_ = 0.0;
    double received_rate_ = 0.0;
    double loss_ = 0.0;
};

}  // namespace ilvo
