#pragma once
// Messages the game has sent to one ENet peer and the reliable data not yet
// acknowledged. ENet lacks both limits we need: a cap on unacknowledged
// reliable data per channel and a byte budget per tick.

#include <enet/enet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/disconnect_reason.h"
#include "net/net_settings.h"
#include "net/packet_blocks.h"

namespace ilvo {

// Reliable bytes per game channel that were sent to one ENet peer and not yet
// acknowledged. ENet lowers the count through the packets' free callback once
// it lets go of them (acknowledged, or the peer reset), so this must outlive
// the host.
struct ChannelMemory {
    std::array<std::size_t, GAME_CHANNELS> unacknowledged{};
};

class OutgoingQueue {
public:
    // Unreliable messages are copied into `blocks`' blocks.
    OutgoingQueue(ChannelMemory& memory, PacketBlocks& blocks) : memory_(&memory), blocks_(&blocks) {}
    ~OutgoingQueue();
    OutgoingQueue(const OutgoingQueue&) = delete;
    OutgoingQueue& operator=(const OutgoingQueue&) = delete;

    // The reason to drop the connection when a reliable channel would hold
    // more than CHANNEL_MEMORY unacknowledged; the message is not queued then.
    std::optional<DisconnectReason> push(NetChannel channel, std::span<const std::uint8_t> message);

    // Hands queued messages to ENet in the order they were sent until the
    // budget is spent; the first message goes whatever its size. Reliable
    // messages that do not fit wait for the next call, unreliable ones are
    // dropped. Returns the bytes handed over.
    std::size_t hand_over(ENetPeer& peer, std::size_t budget);

    // Forgets every queued message.
    void clear();

private:
    struct Queued {
        NetChannel channel;
        ENetPacket* packet;
    };
    ChannelMemory* memory_;
    PacketBlocks* blocks_;
    std::vector<Queued> queue_;
};

}  // namespace ilvo
