#include "net/packet_blocks.h"

#include <algorithm>

namespace ilvo {

ENetPacket* PacketBlocks::unreliable_packet(std::span<const std::uint8_t> message) {
    if (message.size() > BLOCK_BYTES) {
        return enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    }
    Block& block = take_block();
    std::ranges::copy(message, block.bytes.begin());
    ENetPacket* packet = enet_packet_create(block.bytes.data(), message.size(),
                                            ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT | ENET_PACKET_FLAG_NO_ALLOCATE);
    packet->userData = &block;
    packet->freeCallback = give_back;
    return packet;
}

PacketBlocks::Block& PacketBlocks::take_block() {
    if (free_.empty()) {
        blocks_.push_back(std::make_unique<Block>(Block{this, {}}));
        free_.reserve(blocks_.size());
        return *blocks_.back();
    }
    Block& block = *free_.back();
    free_.pop_back();
    return block;
}

void PacketBlocks::give_back(ENetPacket* packet) {
    auto* block = static_cast<Block*>(packet->userData);
    block->owner->free_.push_back(block);
}

}  // namespace ilvo
