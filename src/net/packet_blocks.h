#pragma once
// Blocks of memory that unreliable messages are copied into for ENet to send:
// ENet would otherwise allocate and free the bytes of every packet, a
// snapshot to each client on every snapshot tick. A snapshot is over 1 KB,
// which the C library serves from its large bins after first merging its
// small free chunks: 216 such merges a snapshot tick, the worst of the
// tick's snapshot building. A block comes back when ENet lets go of its
// packet (sent, dropped, or its peer reset), so the blocks must outlive the
// host; they are all used on the host's thread.

#include <enet/enet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ilvo {

class PacketBlocks {
public:
    // A block holds a datagram of ENet's default size: every message that
    // ENet sends whole fits, and a larger one, cut into fragments anyway,
    // keeps ENet's own allocation.
    static constexpr std::size_t BLOCK_BYTES = ENET_HOST_DEFAULT_MTU;

    PacketBlocks() = default;
    PacketBlocks(const PacketBlocks&) = delete;
    PacketBlocks& operator=(const PacketBlocks&) = delete;

    // An unreliable packet of `message`'s bytes.
    ENetPacket* unreliable_packet(std::span<const std::uint8_t> message);

    std::size_t blocks() const { return blocks_.size(); }
    std::size_t free_blocks() const { return free_.size(); }

private:
    using Block = std::array<std::uint8_t, BLOCK_BYTES>;

    // The start of a free block; a packet's bytes start at its block's, so
    // giving the block back touches nothing of it.
    std::uint8_t* take_block();
    static void give_back(ENetPacket* packet);

    std::vector<std::unique_ptr<Block>> blocks_;
    // Kept with room for every block, so that giving one back, inside ENet,
    // never allocates.
    std::vector<std::uint8_t*> free_;
};

}  // namespace ilvo
