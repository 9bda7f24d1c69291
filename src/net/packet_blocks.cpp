/*
 * Hands out fixed-size blocks for unreliable packets and gets them back through each packet's free
 * callback. Blocks are reused and never freed; the pool grows by one block whenever none is free.
 */
#include "net/packet_blocks.h"

#include <cstring>

namespace ilvo {

ENetPacket* PacketBlocks::unreliable_packet(std::span<const std::uint8_t> message) {
    // Larger messages get an ordinary ENet packet with no callback and never touch the pool.
    if (message.size() > BLOCK_BYTES) {
        return enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    }
    std::uint8_t* const block = take_block();
    std::memcpy(block, message.data(), message.size());
    // With NO_ALLOCATE the packet points at the block instead of copying it.
    ENetPacket* packet = enet_packet_create(block, message.size(),
                                            ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT | ENET_PACKET_FLAG_NO_ALLOCATE);
    packet->userData = this;
    packet->freeCallback = give_back;
    return packet;
}

std::uint8_t* PacketBlocks::take_block() {
    if (free_.empty()) {
        blocks_.push_back(std::make_unique<Block>());
        // After each new block, free_ keeps room for every block, so give_back never reallocates.
        free_.reserve(blocks_.size());
        return blocks_.back()->data();
    }
    std::uint8_t* const block = free_.back();
    free_.pop_back();
    return block;
}

void PacketBlocks::give_back(ENetPacket* packet) {
    // packet->data is the block start that take_block returned.
    static_cast<PacketBlocks*>(packet->userData)->free_.push_back(packet->data);
}

}  // namespace ilvo
