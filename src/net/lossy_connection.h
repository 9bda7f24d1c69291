#pragma once
// A poor link for tests: wraps a client's connection and makes messages in
// both directions cross late, and some not at all. An unreliable message is
// lost with the given chance; a reliable one is never lost but each loss
// costs it a resend interval, so on the unordered reliable channel a later
// message can overtake an earlier one, as on the real network. Random draws
// come from a seeded generator, so a run repeats exactly.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>

#include "net/connections.h"

namespace ilvo {

struct LinkTrouble {
    double loss = 0.0;  // chance that one crossing is lost, below 1
    Duration delay{};   // one way
    Duration resend{};  // what a lost reliable crossing adds
    std::uint64_t seed = 1;
};

class LossyConnection final : public ClientConnection {
public:
    LossyConnection(std::unique_ptr<ClientConnection> inner, const LinkTrouble& trouble);

    // Advances the inner connection and takes in what it received.
    Status update(Duration step) override;
    // Up while the inner connection is, and afterwards while messages it
    // received before its end are still on their way.
    bool is_connected() const override;
    std::optional<DisconnectReason> disconnect_reason() const override;
    // The message of the channel that arrived first, once it is due.
    std::optional<Message> receive(NetChannel channel) override;
    void send(NetChannel channel, std::span<const std::uint8_t> message) override;
    // Hands the inner connection what is due, then lets it send.
    void send_packets() override;
    // What was sent before still leaves, whatever its delay.
    void disconnect() override;
    // The inner connection's figures.
    ConnectionStats stats() const override;

private:
    struct InFlight {
        Duration due{};
        NetChannel channel = NetChannel::Unreliable;
        Message message;
    };

    // Queues the crossing with its arrival time, or drops it when it is lost.
    void cross(std::deque<InFlight>& queue, NetChannel channel, Message message, Duration sent_at);
    bool draw_loss();
    // Due messages in the order they arrive: by due time, then queue order.
    std::optional<std::size_t> next_due(const std::deque<InFlight>& queue, std::optional<NetChannel> channel) const;

    std::unique_ptr<ClientConnection> inner_;
    LinkTrouble trouble_;
    std::mt19937_64 random_;
    Duration now_{};
    std::deque<InFlight> incoming_;
    std::deque<InFlight> outgoing_;
};

}  // namespace ilvo
