#pragma once
// Messages received on the game channels, kept until the game reads them.
// What one peer can make us hold is capped per channel, and on the server
// also by what one client ever needs to send.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "net/disconnect_reason.h"
#include "net/net_settings.h"

namespace ilvo {

// Limits beyond the channels' memory, for messages from a client.
struct ClientLimits {
    std::size_t largest_message = MAX_CLIENT_MESSAGE;
    std::size_t most_held = MAX_CLIENT_HELD;  // all channels together, with what is still arriving
};

class IncomingQueues {
public:
    // A client's queues of what the server sends.
    IncomingQueues() = default;
    // The server's queues of one client.
    explicit IncomingQueues(ClientLimits limits) : limits_(limits) {}

    // The reason to drop the connection: from a client, a message above its
    // largest, or more held than it may make us hold; from anyone, a reliable
    // channel that would hold more than CHANNEL_MEMORY. An unreliable message
    // that does not fit its channel is dropped.
    std::optional<DisconnectReason> store(NetChannel channel, std::span<const std::uint8_t> message);
    std::optional<std::vector<std::uint8_t>> take(NetChannel channel);
    bool empty() const;

    // For a client's queues, the reason to drop it when `arriving` more bytes
    // (packets the transport is still putting together) would pass what it
    // may make us hold.
    std::optional<DisconnectReason> check_arriving(std::size_t arriving) const;

private:
    struct Queue {
        std::deque<std::vector<std::uint8_t>> messages;
        std::size_t bytes = 0;
    };
    std::array<Queue, GAME_CHANNELS> queues_;
    std::optional<ClientLimits> limits_;
    std::size_t held_ = 0;  // in all channels
};

}  // namespace ilvo
