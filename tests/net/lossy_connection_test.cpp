/*
 * Runs a FakeServer and one client through LossyConnection, which wraps a FakeClient and applies
 * the delay, loss rate, resend time and seed of a LinkTrouble. PoorLink connects the client at
 * construction. server_sends queues numbered messages and sends them with a single flush. run
 * advances the link in 10 ms updates, collecting the numbers the client reads. Each message
 * carries its number as four little-endian bytes, so arrival order and loss can be checked.
 */
#include "net/lossy_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/fake_network.h"

namespace ilvo {
namespace {

using namespace std::chrono_literals;

constexpr ClientId ANA = 1;
constexpr Duration STEP = 10ms;

// Stores n as four little-endian bytes; number_of reads them back and so needs a message of at
// least four bytes.
Message numbered(std::uint32_t n) {
    return Message{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
                   static_cast<std::uint8_t>(n >> 24)};
}

std::uint32_t number_of(const Message& message) {
    return static_cast<std::uint32_t>(message[0]) | static_cast<std::uint32_t>(message[1]) << 8 |
           static_cast<std::uint32_t>(message[2]) << 16 | static_cast<std::uint32_t>(message[3]) << 24;
}

// A fake server and one client that reaches it over a poor link.
struct PoorLink {
    // server is declared before client, so it already exists when the FakeClient here takes it.
    explicit PoorLink(const LinkTrouble& trouble) : client(std::make_unique<FakeClient>(server, ANA, "ana"), trouble) {
        EXPECT_TRUE(client.update(Duration{}));
        EXPECT_TRUE(client.is_connected());
    }

    // Runs the link for `time` in steps, keeping what the client receives.
    std::vector<std::uint32_t> run(Duration time, NetChannel channel) {
        std::vector<std::uint32_t> received;
        // A run makes time divided by STEP updates, rounded up, and reads everything the channel
        // holds after each one.
        for (Duration passed{}; passed < time; passed += STEP) {
            EXPECT_TRUE(client.update(STEP));
            while (std::optional<Message> message = client.receive(channel)) received.push_back(number_of(*message));
        }
        return received;
    }

    void server_sends(std::uint32_t count, NetChannel channel) {
        for (std::uint32_t n = 0; n < count; ++n) server.send(ANA, channel, numbered(n));
        // All the messages go out with one send_packets, so they leave together and differ only in
        // what the link does to them.
        server.send_packets();
    }

    FakeServer server{4};
    LossyConnection client;
};

TEST(LossyConnection, MessagesCrossAfterTheDelayBothWays) {
    PoorLink link(LinkTrouble{.loss = 0.0, .delay = 100ms, .resend = 300ms, .seed = 1});
    link.server_sends(1, NetChannel::Reliable);
    // With a 100 ms delay, nine 10 ms steps show nothing and the tenth delivers message 0.
    EXPECT_TRUE(link.run(90ms, NetChannel::Reliable).empty());
    EXPECT_EQ(link.run(10ms, NetChannel::Reliable), std::vector<std::uint32_t>{0});

    link.client.send(NetChannel::Unreliable, numbered(7));
    link.client.send_packets();
    EXPECT_FALSE(link.server.receive(ANA, NetChannel::Unreliable));
    link.run(100ms, NetChannel::Unreliable);
    // The client's message reaches the server only when send_packets is called again after the
    // delay has passed.
    link.client.send_packets();
    EXPECT_EQ(link.server.receive(ANA, NetChannel::Unreliable), numbered(7));
}

TEST(LossyConnection, UnreliableMessagesAreLostAtTheGivenRate) {
    PoorLink link(LinkTrouble{.loss = 0.1, .delay = 100ms, .resend = 300ms, .seed = 7});
    link.server_sends(2000, NetChannel::Unreliable);
    const std::vector<std::uint32_t> received = link.run(200ms, NetChannel::Unreliable);
    // Of 2000 messages at 0.1 loss about 1800 arrive, and the bounds allow 100 either way.
    EXPECT_GT(received.size(), 1700u);
    EXPECT_LT(received.size(), 1900u);
}

TEST(LossyConnection, ReliableMessagesAllArriveButALostOneIsOvertaken) {
    PoorLink link(LinkTrouble{.loss = 0.1, .delay = 100ms, .resend = 300ms, .seed = 7});
    link.server_sends(200, NetChannel::Reliable);
    const std::vector<std::uint32_t> first = link.run(100ms, NetChannel::Reliable);
    // With a 300 ms resend, lost messages cannot arrive in the first 100 ms.
    EXPECT_LT(first.size(), 200u) << "the lost ones wait for their resend";
    std::vector<std::uint32_t> all = first;
    const std::vector<std::uint32_t> later = link.run(5s, NetChannel::Reliable);
    all.insert(all.end(), later.begin(), later.end());
    ASSERT_EQ(all.size(), 200u);
    // Resent messages arrive after later numbers, so the order is broken; after sorting, each of 0
    // to 199 appears exactly once.
    EXPECT_FALSE(std::is_sorted(all.begin(), all.end()));
    std::sort(all.begin(), all.end());
    for (std::uint32_t n = 0; n < 200; ++n) EXPECT_EQ(all[n], n);
}

TEST(LossyConnection, TheOrderedChannelKeepsItsOrder) {
    PoorLink link(LinkTrouble{.loss = 0.3, .delay = 100ms, .resend = 300ms, .seed = 3});
    link.server_sends(100, NetChannel::ReliableOrdered);
    const std::vector<std::uint32_t> received = link.run(10s, NetChannel::ReliableOrdered);
    ASSERT_EQ(received.size(), 100u);
    // Even at 0.3 loss every message arrives, and in number order.
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
}

TEST(LossyConnection, TheEndShowsOnceWhatCameBeforeItHasArrived) {
    PoorLink link(LinkTrouble{.loss = 0.0, .delay = 100ms, .resend = 300ms, .seed = 1});
    link.server_sends(1, NetChannel::Reliable);
    link.server.disconnect(ANA);
    EXPECT_TRUE(link.run(50ms, NetChannel::Reliable).empty());
    // The disconnect waits behind message 0, and at 50 ms neither has arrived.
    EXPECT_TRUE(link.client.is_connected()) << "a message is still on its way";
    EXPECT_FALSE(link.client.disconnect_reason());
    EXPECT_EQ(link.run(50ms, NetChannel::Reliable), std::vector<std::uint32_t>{0});
    EXPECT_FALSE(link.client.is_connected());
    EXPECT_EQ(link.client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
}

TEST(LossyConnection, ADisconnectStillDeliversWhatWasSent) {
    PoorLink link(LinkTrouble{.loss = 0.0, .delay = 100ms, .resend = 300ms, .seed = 1});
    link.client.send(NetChannel::Reliable, numbered(5));
    link.client.disconnect();
    // No update runs, so disconnecting delivers the queued message at once despite the 100 ms
    // delay.
    EXPECT_EQ(link.server.receive(ANA, NetChannel::Reliable), numbered(5));
}

TEST(LossyConnection, TheSameSeedLosesTheSameMessages) {
    const LinkTrouble trouble{.loss = 0.1, .delay = 100ms, .resend = 300ms, .seed = 11};
    PoorLink first(trouble);
    PoorLink second(trouble);
    first.server_sends(500, NetChannel::Unreliable);
    second.server_sends(500, NetChannel::Unreliable);
    // Equal seeds give equal losses, so the two runs read the same numbers in the same order.
    EXPECT_EQ(first.run(200ms, NetChannel::Unreliable), second.run(200ms, NetChannel::Unreliable));
}

}  // namespace
}  // namespace ilvo
