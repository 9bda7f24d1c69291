#pragma once
// Messages received on the game channels, kept until the game reads them.
// What one peer can make us hold is capped per channel.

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

class IncomingQueues {
public:
    // A reliable channel that would hold more than CHANNEL_MEMORY gives the
    // reason to drop the connection; an unreliable message that does not fit
    // is dropped.
    std::optional<DisconnectReason> store(NetChannel channel, std::span<const std::uint8_t> message);
    std::optional<std::vector<std::uint8_t>> take(NetChannel channel);
    bool empty() const;

private:
    struct Queue {
        std::deque<std::vector<std::uint8_t>> messages;
        std::size_t bytes = 0;
    };
    std::array<Queue, GAME_CHANNELS> queues_;
};

}  // namespace ilvo
