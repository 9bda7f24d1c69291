/*
 * Keeps received game messages per channel until taken. Each channel's byte count and the total
 * held_ rise in store and fall in take; with client limits, store also checks the message size and
 * the total held first.
 */
#include "net/incoming_queues.h"

#include <algorithm>

namespace ilvo {

std::optional<DisconnectReason> IncomingQueues::store(NetChannel channel, std::span<const std::uint8_t> message) {
    if (limits_) {
        // Checked before the channel's room, so an oversized message ends the connection even on
        // the unreliable channel.
        if (message.size() > limits_->largest_message) return DisconnectReason{DisconnectKind::ReceivedMessageTooLarge};
        if (auto over = check_arriving(message.size())) return over;
    }
    Queue& queue = queues_[channel_index(channel)];
    if (queue.bytes + message.size() > CHANNEL_MEMORY) {
        // A full unreliable channel drops the message and keeps the connection.
        if (channel == NetChannel::Unreliable) return std::nullopt;
        return DisconnectReason{DisconnectKind::ReceiveChannelExhausted, static_cast<std::uint8_t>(channel)};
    }
    queue.messages.emplace_back(message.begin(), message.end());
    queue.bytes += message.size();
    held_ += message.size();
    return std::nullopt;
}

std::optional<DisconnectReason> IncomingQueues::check_arriving(std::size_t arriving) const {
    // Counts unread messages and bytes still arriving together: with the default 64 KiB, 60000
    // held plus 6000 arriving passes 65536.
    if (limits_ && held_ + arriving > limits_->most_held) return DisconnectReason{DisconnectKind::ReceiveLimitExceeded};
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> IncomingQueues::take(NetChannel channel) {
    Queue& queue = queues_[channel_index(channel)];
    if (queue.messages.empty()) return std::nullopt;
    std::vector<std::uint8_t> message = std::move(queue.messages.front());
    queue.messages.pop_front();
    // Keeps bytes and held_ equal to the sizes of the messages still queued.
    queue.bytes -= message.size();
    held_ -= message.size();
    return message;
}

bool IncomingQueues::empty() const {
    return std::ranges::all_of(queues_, [](const Queue& queue) { return queue.messages.empty(); });
}

}  // namespace ilvo
