/*
 * Exercises the per-channel queues that hold received messages until the game reads them. store
 * returns an empty optional when a message is kept or quietly dropped, and a DisconnectReason when
 * the sender must be dropped. take hands messages back per channel in arrival order and frees
 * their memory. Default-built queues limit each channel to CHANNEL_MEMORY. Queues built with
 * ClientLimits also cap message size and the total held across channels, and check_arriving counts
 * bytes still arriving against that total.
 */
#include "net/incoming_queues.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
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
    // A channel that was never stored to gives nothing rather than failing.
    EXPECT_FALSE(queues.take(NetChannel::ReliableOrdered));
    EXPECT_EQ(queues.take(NetChannel::Unreliable), (Bytes{2}));
    EXPECT_TRUE(queues.empty());
}

TEST(IncomingQueues, AReliableChannelHoldsAtMostItsMemory) {
    for (const NetChannel channel : {NetChannel::Reliable, NetChannel::ReliableOrdered}) {
        IncomingQueues queues;
        // CHANNEL_MEMORY - 10 plus 10 fills the channel exactly, so the next single byte is over
        // and yields ReceiveChannelExhausted with the channel's number as detail.
        EXPECT_FALSE(queues.store(channel, Bytes(CHANNEL_MEMORY - 10)));
        EXPECT_FALSE(queues.store(channel, Bytes(10)));
        const auto full = queues.store(channel, Bytes(1));
        ASSERT_TRUE(full);
        EXPECT_EQ(*full,
                  (DisconnectReason{DisconnectKind::ReceiveChannelExhausted, static_cast<std::uint8_t>(channel)}));
        // Other channels keep their own memory.
        EXPECT_FALSE(queues.store(NetChannel::Unreliable, Bytes(100)));
    }
}

TEST(IncomingQueues, ReadingFreesTheMemory) {
    IncomingQueues queues;
    EXPECT_FALSE(queues.store(NetChannel::Reliable, Bytes(CHANNEL_MEMORY)));
    EXPECT_TRUE(queues.store(NetChannel::Reliable, Bytes(1)));
    EXPECT_TRUE(queues.take(NetChannel::Reliable));
    // This succeeding also shows that the rejected one-byte message was not kept: had it been, a
    // full CHANNEL_MEMORY message would not fit.
    EXPECT_FALSE(queues.store(NetChannel::Reliable, Bytes(CHANNEL_MEMORY)));
}

TEST(IncomingQueues, UnreliableMessagesBeyondTheMemoryAreDroppedQuietly) {
    IncomingQueues queues;
    EXPECT_FALSE(queues.store(NetChannel::Unreliable, Bytes(CHANNEL_MEMORY, 1)));
    // A message that does not fit on the unreliable channel is dropped with no reason, so the peer
    // stays connected.
    EXPECT_FALSE(queues.store(NetChannel::Unreliable, Bytes{2}));
    EXPECT_EQ(queues.take(NetChannel::Unreliable)->size(), CHANNEL_MEMORY);
    EXPECT_FALSE(queues.take(NetChannel::Unreliable));
}

// What the server keeps of one client: no message larger than a client ever
// sends, and no more held than a client ever needs, whatever the channel.
TEST(IncomingQueues, AClientMayMakeTheServerHoldLittle) {
    const DisconnectReason too_large{DisconnectKind::ReceivedMessageTooLarge};
    const DisconnectReason too_much{DisconnectKind::ReceiveLimitExceeded};
    struct Case {
        const char* name;
        std::vector<std::pair<NetChannel, std::size_t>> messages;  // stored in order
        std::optional<DisconnectReason> last;                      // what storing the last one gives
    };
    // The largest messages that fit, and one more of what is left: exactly
    // what a client may make us hold.
    const std::size_t most = MAX_CLIENT_HELD / MAX_CLIENT_MESSAGE;
    // most full-size messages plus one holding the remainder sum to exactly MAX_CLIENT_HELD; when
    // the limit is a whole multiple of the message size, that last message is empty.
    std::vector all_held(most, std::pair{NetChannel::Reliable, MAX_CLIENT_MESSAGE});
    all_held.emplace_back(NetChannel::Reliable, MAX_CLIENT_HELD - most * MAX_CLIENT_MESSAGE);
    const std::vector<Case> cases = {
        {"the largest message", {{NetChannel::Reliable, MAX_CLIENT_MESSAGE}}, std::nullopt},
        {"one byte more", {{NetChannel::Reliable, MAX_CLIENT_MESSAGE + 1}}, too_large},
        {"one byte more, unreliable", {{NetChannel::Unreliable, MAX_CLIENT_MESSAGE + 1}}, too_large},
        {"exactly what a client may make us hold", all_held, std::nullopt},
        {"one byte more than that, on another channel",
         [&] {
             std::vector messages = all_held;
             // The extra byte goes to a different channel, showing that the total limit covers all
             // channels together.
             messages.emplace_back(NetChannel::Unreliable, 1);
             return messages;
         }(),
         too_much},
    };
    for (const Case& c : cases) {
        // ClientLimits turns on the message-size and total limits that default-built queues lack.
        IncomingQueues queues{ClientLimits{}};
        // Every message but the last must be accepted; only the last one's result is compared with
        // the case.
        for (std::size_t i = 0; i + 1 < c.messages.size(); ++i) {
            ASSERT_FALSE(queues.store(c.messages[i].first, Bytes(c.messages[i].second))) << c.name << ", message " << i;
        }
        EXPECT_EQ(queues.store(c.messages.back().first, Bytes(c.messages.back().second)), c.last) << c.name;
    }
}

TEST(IncomingQueues, WhatIsStillArrivingCountsWithWhatIsUnread) {
    IncomingQueues queues{ClientLimits{}};
    ASSERT_FALSE(queues.store(NetChannel::Reliable, Bytes(1000)));
    // With 1000 bytes unread, MAX_CLIENT_HELD - 1000 still arriving fits exactly, and one byte
    // more gives ReceiveLimitExceeded.
    EXPECT_FALSE(queues.check_arriving(MAX_CLIENT_HELD - 1000));
    EXPECT_EQ(queues.check_arriving(MAX_CLIENT_HELD - 999), DisconnectReason{DisconnectKind::ReceiveLimitExceeded});
    ASSERT_TRUE(queues.take(NetChannel::Reliable));
    // Once the 1000 bytes are read, the whole limit may be arriving.
    EXPECT_FALSE(queues.check_arriving(MAX_CLIENT_HELD));
    // A client's own queues of what the server sends have no such limit.
    EXPECT_FALSE(IncomingQueues{}.check_arriving(CHANNEL_MEMORY * 3));
}

}  // namespace
}  // namespace ilvo
