/*
 * Wraps a client connection and passes every message through cross, which gives it a due time from
 * the delay, drawn losses and, on the ordered channel, the latest due time of that channel's
 * queued messages. update queues what the inner connection received; send queues what the game
 * sends. receive and send_packets release only what is due by now_, which moves only in update.
 * Both directions draw from one generator, so the order of calls fixes the run.
 */
#include "net/lossy_connection.h"

#include <algorithm>

namespace ilvo {
namespace {

// The order update drains the channels in, and so the order their crossings draw from the
// generator.
constexpr NetChannel GAME_CHANNEL_LIST[] = {NetChannel::Unreliable, NetChannel::Reliable, NetChannel::ReliableOrdered};
// A reliable crossing is tried at most this many times more; a real link
// would have given up on the connection long before.
constexpr int MAX_RESENDS = 16;

}  // namespace

LossyConnection::LossyConnection(std::unique_ptr<ClientConnection> inner, const LinkTrouble& trouble)
    : inner_(std::move(inner)), trouble_(trouble), random_(trouble.seed) {}

Status LossyConnection::update(Duration step) {
    // What the inner connection takes in during the step left the other
    // side by the step's start.
    const Duration sent_at = now_;
    // Advanced before receiving: with a delay no longer than the step, a message is readable right
    // after this update.
    now_ += step;
    Status updated = inner_->update(step);
    for (const NetChannel channel : GAME_CHANNEL_LIST) {
        // Drains the channel entirely, so every message gets its due time in this update.
        while (std::optional<Message> message = inner_->receive(channel)) {
            cross(incoming_, channel, std::move(*message), sent_at);
        }
    }
    return updated;
}

// After the inner connection ends, messages still queued keep it reported up, so the game reads
// them before seeing the end.
bool LossyConnection::is_connected() const { return inner_->is_connected() || !incoming_.empty(); }

std::optional<DisconnectReason> LossyConnection::disconnect_reason() const {
    // Matches is_connected: the reason appears only once nothing is left to read.
    if (!incoming_.empty()) return std::nullopt;
    return inner_->disconnect_reason();
}

std::optional<Message> LossyConnection::receive(NetChannel channel) {
    const std::optional<std::size_t> found = next_due(incoming_, channel);
    if (!found) return std::nullopt;
    Message message = std::move(incoming_[*found].message);
    // Erasing by index keeps the other messages in their queue order.
    incoming_.erase(incoming_.begin() + static_cast<std::ptrdiff_t>(*found));
    return message;
}

void LossyConnection::send(NetChannel channel, std::span<const std::uint8_t> message) {
    cross(outgoing_, channel, Message(message.begin(), message.end()), now_);
}

void LossyConnection::send_packets() {
    // Each pass takes the earliest due message of any channel, until none is due by now_.
    while (const std::optional<std::size_t> found = next_due(outgoing_, std::nullopt)) {
        const InFlight& flight = outgoing_[*found];
        inner_->send(flight.channel, flight.message);
        outgoing_.erase(outgoing_.begin() + static_cast<std::ptrdiff_t>(*found));
    }
    inner_->send_packets();
}

void LossyConnection::disconnect() {
    // Stable, so messages with the same due time leave in send order; all of them leave now, due
    // or not.
    std::stable_sort(outgoing_.begin(), outgoing_.end(),
                     [](const InFlight& a, const InFlight& b) { return a.due < b.due; });
    for (const InFlight& flight : outgoing_) inner_->send(flight.channel, flight.message);
    outgoing_.clear();
    inner_->disconnect();
}

ConnectionStats LossyConnection::stats() const { return inner_->stats(); }

void LossyConnection::cross(std::deque<InFlight>& queue, NetChannel channel, Message message, Duration sent_at) {
    // With a 50 ms delay, a 100 ms resend and two losses drawn, the message is due 250 ms after
    // sent_at.
    Duration due = sent_at + trouble_.delay;
    if (channel == NetChannel::Unreliable) {
        if (draw_loss()) return;
    } else {
        // Draws stop at the first crossing that gets through, or after 16 resends.
        for (int resend = 0; resend < MAX_RESENDS && draw_loss(); ++resend) due += trouble_.resend;
    }
    if (channel == NetChannel::ReliableOrdered) {
        // Held back behind whatever went before it on its channel.
        for (const InFlight& flight : queue) {
            // Never due before an ordered message still queued ahead of it, so none overtakes
            // another.
            if (flight.channel == channel) due = std::max(due, flight.due);
        }
    }
    queue.push_back(InFlight{due, channel, std::move(message)});
}

bool LossyConnection::draw_loss() {
    // The top 53 bits as a fraction in [0, 1): the same on every platform.
    const double draw = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    // A loss of 0 never drops anything; 0.25 drops the draws below 0.25.
    return draw < trouble_.loss;
}

std::optional<std::size_t> LossyConnection::next_due(const std::deque<InFlight>& queue,
                                                     std::optional<NetChannel> channel) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const InFlight& flight = queue[i];
        // Skips messages not due yet and, when a channel is given, those of other channels.
        if (flight.due > now_ || (channel && flight.channel != *channel)) continue;
        // Strict less-than keeps the earlier queue position when due times tie.
        if (!best || flight.due < queue[*best].due) best = i;
    }
    return best;
}

}  // namespace ilvo
