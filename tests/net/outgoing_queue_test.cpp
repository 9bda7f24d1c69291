/*
 * Exercises OutgoingQueue, which takes messages per channel through push, hands them to an ENet
 * peer through hand_over within a byte budget per call, and counts in a shared ChannelMemory the
 * reliable bytes not yet acknowledged. Queued messages reach the loopback receiver only once the
 * test services both peers. clear drops what is still queued and gives its counted bytes back.
 */
#include "net/outgoing_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "loopback.h"

namespace ilvo {
namespace {

// The queue sends to `sender`'s peer.
class OutgoingQueueTest : public test::ConnectedRawPeers {
protected:
    // Passed to every queue the tests build; its unacknowledged array shows what each channel
    // still holds.
    ChannelMemory memory;
};

struct Message {
    NetChannel channel;
    std::size_t size;
};

// One-letter aliases keep the table rows short; in ChannelMemory's array these channels sit at
// indexes 0, 1 and 2.
constexpr NetChannel U = NetChannel::Unreliable;
constexpr NetChannel R = NetChannel::Reliable;
constexpr NetChannel O = NetChannel::ReliableOrdered;

TEST_F(OutgoingQueueTest, HandsOverAtMostTheBudgetPerCall) {
    struct Case {
        const char* name;
        std::vector<Message> messages;
        std::vector<std::size_t> handed_per_call;
        std::vector<std::size_t> arrival_sizes;  // the dropped ones never arrive
    };
    // The rows fit a BYTES_PER_TICK between 60000 and 69999. In the last row, R 50000 goes and O
    // 20000 would make 70000, so it waits. R 5000 waits behind it to keep the reliable order,
    // though 55000 would fit. U 1000 goes, giving 51000, then 25000.
    const std::vector<Case> cases = {
        {"everything fits", {{R, 100}, {U, 200}, {O, 300}}, {600, 0}, {100, 200, 300}},
        {"a burst is spread over calls",
         {{R, 30000}, {R, 30000}, {R, 30000}, {R, 30000}, {R, 30000}},
         {60000, 60000, 30000, 0},
         {30000, 30000, 30000, 30000, 30000}},
        {"a first message larger than the budget still goes", {{R, 70000}, {R, 10}}, {70000, 10}, {70000, 10}},
        {"unreliable messages that do not fit are dropped",
         {{U, 50000}, {U, 20000}, {U, 5000}},
         {55000, 0},
         {50000, 5000}},
        {"reliable ones wait and keep their order",
         {{R, 50000}, {O, 20000}, {R, 5000}, {U, 1000}},
         {51000, 25000, 0},
         {50000, 1000, 20000, 5000}},
    };
    for (const Case& c : cases) {
        // The fixture's receiver outlives each case, so what the previous case delivered is
        // cleared first.
        receiver.received.clear();
        OutgoingQueue queue(memory, blocks);
        for (const Message& message : c.messages)
            EXPECT_FALSE(queue.push(message.channel, std::vector<std::uint8_t>(message.size)));
        std::vector<std::size_t> handed;
        // Each trailing 0 checks that a call made after the queue has emptied hands over nothing.
        for (std::size_t call = 0; call < c.handed_per_call.size(); ++call) {
            handed.push_back(queue.hand_over(sender.peer(), BYTES_PER_TICK));
        }
        EXPECT_EQ(handed, c.handed_per_call) << c.name;
        // Nothing arrives until service pumps both peers; polling stops once as many messages
        // arrived as the case expects.
        ASSERT_TRUE(
            test::poll_until([&] { service(); }, [&] { return receiver.received.size() == c.arrival_sizes.size(); }))
            << c.name;
        // ENet keeps no order across channels: compare what arrived, not when.
        std::vector<std::size_t> sizes;
        for (const auto& [channel, bytes] : receiver.received) sizes.push_back(bytes.size());
        std::ranges::sort(sizes);
        std::vector<std::size_t> expected = c.arrival_sizes;
        std::ranges::sort(expected);
        EXPECT_EQ(sizes, expected) << c.name;
    }
}

TEST_F(OutgoingQueueTest, ChannelMemoryCountsReliableBytesUntilAcknowledged) {
    OutgoingQueue queue(memory, blocks);
    EXPECT_FALSE(queue.push(R, std::vector<std::uint8_t>(1000)));
    EXPECT_FALSE(queue.push(O, std::vector<std::uint8_t>(300)));
    EXPECT_FALSE(queue.push(U, std::vector<std::uint8_t>(5000)));
    // Only the two reliable channels count their bytes at push; the 5000 unreliable bytes are
    // never counted.
    EXPECT_EQ(memory.unacknowledged, (std::array<std::size_t, GAME_CHANNELS>{0, 1000, 300}));
    queue.hand_over(sender.peer(), BYTES_PER_TICK);
    EXPECT_EQ(memory.unacknowledged, (std::array<std::size_t, GAME_CHANNELS>{0, 1000, 300}))
        << "sent, not acknowledged";
    // The counts fall to zero only after ENet reports every reliable packet acknowledged.
    ASSERT_TRUE(test::poll_until([&] { service(); }, [&] { return sender.all_acknowledged(); }));
    EXPECT_EQ(memory.unacknowledged, (std::array<std::size_t, GAME_CHANNELS>{0, 0, 0}));
}

TEST_F(OutgoingQueueTest, ForgettingQueuedMessagesGivesTheirMemoryBack) {
    OutgoingQueue queue(memory, blocks);
    // CHANNEL_MEMORY bytes fill the Reliable channel exactly, so one byte more is refused with a
    // SendChannelExhausted reason instead of being queued.
    EXPECT_FALSE(queue.push(R, std::vector<std::uint8_t>(CHANNEL_MEMORY)));
    EXPECT_EQ(queue.push(R, std::vector<std::uint8_t>(1)), (DisconnectReason{DisconnectKind::SendChannelExhausted, 1}));
    EXPECT_FALSE(queue.push(O, std::vector<std::uint8_t>(1))) << "each channel has its own memory";
    queue.clear();
    EXPECT_EQ(memory.unacknowledged, (std::array<std::size_t, GAME_CHANNELS>{0, 0, 0}));
    // The full amount fits again, so clear returned every byte it dropped.
    EXPECT_FALSE(queue.push(R, std::vector<std::uint8_t>(CHANNEL_MEMORY)));
}

}  // namespace
}  // namespace ilvo
