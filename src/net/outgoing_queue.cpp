/*
 * Queues one peer's game messages as ENet packets until hand_over passes them to ENet within a
 * byte budget per call. A reliable packet adds its size to the shared ChannelMemory when pushed,
 * and its free callback takes it back out when ENet frees it. The cap therefore covers data that
 * is queued and data that is unacknowledged. Unreliable packets are built from PacketBlocks.
 */
#include "net/outgoing_queue.h"

namespace ilvo {
namespace {

// userData points at the counter of the packet's own channel.
void release_channel_memory(ENetPacket* packet) { *static_cast<std::size_t*>(packet->userData) -= packet->dataLength; }

}  // namespace

OutgoingQueue::~OutgoingQueue() { clear(); }

std::optional<DisconnectReason> OutgoingQueue::push(NetChannel channel, std::span<const std::uint8_t> message) {
    if (channel == NetChannel::Unreliable) {
        queue_.push_back({channel, blocks_->unreliable_packet(message)});
        return std::nullopt;
    }
    std::size_t& unacknowledged = memory_->unacknowledged[channel_index(channel)];
    // With the 5 MiB cap (5242880) and 5000000 held, a 300000-byte message is refused and not
    // queued.
    if (unacknowledged + message.size() > CHANNEL_MEMORY) {
        return DisconnectReason{DisconnectKind::SendChannelExhausted, static_cast<std::uint8_t>(channel)};
    }
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
    packet->userData = &unacknowledged;
    packet->freeCallback = release_channel_memory;
    unacknowledged += message.size();
    queue_.push_back({channel, packet});
    return std::nullopt;
}

std::size_t OutgoingQueue::hand_over(ENetPeer& peer, std::size_t budget) {
    std::size_t handed = 0;
    bool reliable_waits = false;
    // The messages that wait move to the front in their order: the queue
    // keeps its memory from tick to tick.
    std::size_t waiting = 0;
    for (const Queued& queued : queue_) {
        const std::size_t size = queued.packet->dataLength;
        // When nothing has been handed yet, the message goes whatever its size, so a large one is
        // never stuck.
        const bool fits = handed == 0 || handed + size <= budget;
        const bool reliable = queued.channel != NetChannel::Unreliable;
        // Once one reliable message waits, every later reliable message waits too; later
        // unreliable ones may still go.
        if (reliable && (reliable_waits || !fits)) {
            // Later reliable messages wait too, so that none overtakes another.
            reliable_waits = true;
            // Compacts in place: the write index never passes the read index.
            queue_[waiting++] = queued;
            continue;
        }
        if (fits && enet_peer_send(&peer, static_cast<enet_uint8>(queued.channel), queued.packet) == 0) {
            handed += size;
            continue;
        }
        // A packet that neither waits nor was taken by ENet is destroyed here, unless ENet holds a
        // reference to it.
        if (queued.packet->referenceCount == 0) enet_packet_destroy(queued.packet);
    }
    // Only the waiting messages moved to the front remain.
    queue_.resize(waiting);
    return handed;
}

void OutgoingQueue::clear() {
    // Destroying a reliable packet runs its free callback, so its bytes leave ChannelMemory.
    for (const Queued& queued : queue_) enet_packet_destroy(queued.packet);
    queue_.clear();
}

}  // namespace ilvo
