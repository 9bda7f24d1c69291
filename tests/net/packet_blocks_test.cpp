/*
 * Exercises PacketBlocks, which backs each message of at most BLOCK_BYTES with a reusable block
 * inside an ENet packet. The block comes back whenever ENet destroys the packet: after sending it,
 * when it is dropped unsent, or when its peer is reset. blocks counts the blocks made so far and
 * free_blocks those ready for the next packet. Larger messages use ENet's own memory and take no
 * block. Every send goes on channel 0 of the loopback pair, and the tests expect messages to
 * arrive in the order sent.
 */
#include "net/packet_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "loopback.h"

namespace ilvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each byte is one more than the last, wrapping past 255, so a block still holding an earlier
// message's bytes would show in the comparison.
Bytes counting_bytes(std::size_t size, std::uint8_t first) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

class PacketBlocksTest : public test::ConnectedRawPeers {
protected:
    // On failure the ASSERT only ends this helper, not the calling test.
    void send(const Bytes& message) {
        ENetPacket* packet = blocks.unreliable_packet(message);
        ASSERT_EQ(enet_peer_send(&sender.peer(), 0, packet), 0);
    }

    // The channel is dropped, since every send here uses channel 0.
    std::vector<Bytes> received() const {
        std::vector<Bytes> messages;
        for (const auto& [channel, bytes] : receiver.received) messages.push_back(bytes);
        return messages;
    }
};

TEST_F(PacketBlocksTest, SentPacketsGiveTheirBlocksBackForTheNextOnes) {
    // The last message is exactly BLOCK_BYTES, so the limit itself still takes a block: three
    // messages, three blocks.
    const std::vector<Bytes> first = {counting_bytes(1, 7), counting_bytes(600, 1),
                                      counting_bytes(PacketBlocks::BLOCK_BYTES, 3)};
    for (const Bytes& message : first) send(message);
    EXPECT_EQ(blocks.blocks(), 3u);
    EXPECT_EQ(blocks.free_blocks(), 0u) << "held until sent";
    ASSERT_TRUE(test::poll_until([&] { service(); }, [&] { return receiver.received.size() == first.size(); }));
    // Delivery destroys the packets, which returns all three blocks.
    EXPECT_EQ(blocks.free_blocks(), 3u);

    const std::vector<Bytes> second = {counting_bytes(1000, 9), counting_bytes(2, 4)};
    for (const Bytes& message : second) send(message);
    EXPECT_EQ(blocks.blocks(), 3u) << "blocks are reused";
    ASSERT_TRUE(test::poll_until([&] { service(); }, [&] { return receiver.received.size() == 5; }));
    std::vector<Bytes> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(received(), expected) << "the bytes arrive as they were, not those of a block's earlier message";
}

TEST_F(PacketBlocksTest, AMessageLargerThanABlockHasENetsOwnMemory) {
    const Bytes large = counting_bytes(PacketBlocks::BLOCK_BYTES + 1, 5);
    send(large);
    EXPECT_EQ(blocks.blocks(), 0u);
    ASSERT_TRUE(test::poll_until([&] { service(); }, [&] { return receiver.received.size() == 1; }));
    EXPECT_EQ(received(), std::vector<Bytes>{large});
}

TEST_F(PacketBlocksTest, PacketsNeverSentGiveTheirBlocksBack) {
    // One dropped before it was handed to ENet, two still queued when their
    // peer is reset.
    enet_packet_destroy(blocks.unreliable_packet(counting_bytes(10, 0)));
    // The block made for the destroyed packet is free again at once.
    EXPECT_EQ(blocks.free_blocks(), 1u);
    send(counting_bytes(10, 1));
    // The previous send reused the freed block, so this one needs a second block.
    send(counting_bytes(20, 2));
    EXPECT_EQ(blocks.free_blocks(), 0u) << "the dropped block is taken again";
    // Resetting the peer destroys both queued packets, which returns their blocks without sending
    // them.
    enet_peer_reset(&sender.peer());
    EXPECT_EQ(blocks.blocks(), 2u);
    EXPECT_EQ(blocks.free_blocks(), 2u);
}

// Rounds of messages of random sizes about a block's, some dropped before
// ENet sends them: what arrives is, in order, exactly the messages that were
// sent, as ENet's own copy of each would have delivered them, and every
// block comes back after each round.
TEST_F(PacketBlocksTest, RandomRoundsArriveAsSentAndGiveEveryBlockBack) {
    // A fixed seed makes the rounds the same on every run.
    std::mt19937 random(17);
    // Sizes run from 0 to twice a block, so about half the messages bypass the blocks, and empty
    // messages can occur.
    std::uniform_int_distribution<std::size_t> size(0, 2 * PacketBlocks::BLOCK_BYTES);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> count(1, 12);
    std::bernoulli_distribution dropped(0.2);
    std::vector<Bytes> sent;
    for (int round = 0; round < 20; ++round) {
        const int messages = count(random);
        for (int i = 0; i < messages; ++i) {
            Bytes message(size(random));
            for (std::uint8_t& b : message) b = static_cast<std::uint8_t>(byte(random));
            if (dropped(random)) {
                enet_packet_destroy(blocks.unreliable_packet(message));
                continue;
            }
            send(message);
            sent.push_back(std::move(message));
        }
        ASSERT_TRUE(test::poll_until([&] { service(); }, [&] { return receiver.received.size() == sent.size(); }))
            << "round " << round;
        // Checked after delivery, so each round must return every block it used, whether the
        // packet was dropped or sent.
        EXPECT_EQ(blocks.free_blocks(), blocks.blocks()) << "round " << round;
    }
    EXPECT_EQ(received(), sent);
    // Since each round returns all its blocks, the next round reuses them. So no round needs more
    // blocks than its message count, which is at most 12.
    EXPECT_LE(blocks.blocks(), 12u) << "no more blocks than one round's messages";
}

}  // namespace
}  // namespace ilvo
