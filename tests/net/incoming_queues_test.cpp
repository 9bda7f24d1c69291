#include "net/incoming_queues.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(IncomingQueues, MessagesComeOutPerChannelInArrivalOrder) {
    IncomingQueues queues;
    EXPECT_TRUE(queues.empty());
    EXPECT_FALSE(queues.store(NetChannel::Reliable, Bytes{1}));
    EXPECT_FALSE(queues.store(NetChannel::Unreliable, Bytes{2}));
    EXPECT_FALSE(queues.store(NetChannel::Reliable, Bytes{3, 4}));
    EXPECT_FALSE(queues.empty());
    EXPECT_EQ(queues.take(NetChannel::Reliable), (Bytes{1}));
    EXPECT_EQ(queues.take(NetChannel::Reliable), (Bytes{3, 4}));
    EXPECT_FALSE(queues.take(NetChannel::Reliable));
    EXPECT_FALSE(queues.take(NetChannel::ReliableOrdered));
    EXPECT_EQ(queues.take(NetChannel::Unreliable), (Bytes{2}));
    EXPECT_TRUE(queues.empty());
}

TEST(IncomingQueues, AReliableChannelHoldsAtMostItsMemory) {
    for (const NetChannel channel : {NetChannel::Reliable, NetChannel::ReliableOrdered}) {
        IncomingQueues queues;
        EXPECT_FALSE(queues.store(channel, Bytes(CHANNEL_MEMORY - 10)));
        EXPECT_FALSE(queues.store(channel, Bytes(10)));
        const auto full = queues.store(channel, Bytes(1));
        ASSERT_TRUE(full);
        EXPECT_EQ(*full, (DisconnectReason{DisconnectKind::ReceiveChannelExhausted, static_cast<std::uint8_t>(channel)}));
        // Other channels keep their own memory.
        EXPECT_FALSE(queues.store(NetChannel::Unreliable, Bytes(100)));
    }
}

TEST(IncomingQueues, ReadingFreesTheMemory) {
    IncomingQueues queues;
    EXPECT_FALSE(queues.store(NetChannel::Reliable, Bytes(CHANNEL_MEMORY)));
    EXPECT_TRUE(queues.store(NetChannel::Reliable, Bytes(1)));
    EXPECT_TRUE(queues.take(NetChannel::Reliable));
    EXPECT_FALSE(queues.store(NetChannel::Reliable, Bytes(CHANNEL_MEMORY)));
}

TEST(IncomingQueues, UnreliableMessagesBeyondTheMemoryAreDroppedQuietly) {
    IncomingQueues queues;
    EXPECT_FALSE(queues.store(NetChannel::Unreliable, Bytes(CHANNEL_MEMORY, 1)));
    EXPECT_FALSE(queues.store(NetChannel::Unreliable, Bytes{2}));
    EXPECT_EQ(queues.take(NetChannel::Unreliable)->size(), CHANNEL_MEMORY);
    EXPECT_FALSE(queues.take(NetChannel::Unreliable));
}

}  // namespace
}  // namespace ilvo
