/*
 * Drives an in-process server and its clients through connecting, carrying messages, denial, both
 * kinds of disconnect and per-client limits, with no sockets. Each test builds a FakeServer with a
 * client capacity, attaches FakeClient objects by id, and connects each with one zero-length
 * update. take_events then drains what the server raised. Messages queued by send cross only when
 * the sender calls send_packets. Events caused by the client side, such as its disconnect, wait
 * for the server's next update.
 */
#include "net/fake_network.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drains the server's event queue until next_event gives an empty optional, so each call returns
// only the events raised since the previous drain.
std::vector<ServerEvent> take_events(ServerConnections& server) {
    std::vector<ServerEvent> events;
    while (auto event = server.next_event()) events.push_back(*event);
    return events;
}

// One zero-length update is enough for a fake client to finish connecting; a false result stops
// the test here.
void connect(FakeClient& client) { ASSERT_TRUE(client.update(Duration{})); }

TEST(FakeNetwork, ConnectsAndCarriesMessagesBothWays) {
    FakeServer server(4);
    FakeClient client(server, 7, "ana", NetAddress{{10, 0, 0, 9}, 5000});
    EXPECT_FALSE(client.is_connected());
    connect(client);
    EXPECT_TRUE(client.is_connected());
    EXPECT_EQ(take_events(server), (std::vector<ServerEvent>{ClientConnected{7}}));
    // The server keeps the address the client gave at construction, looked up by the client's id.
    EXPECT_EQ(server.client_address(7), (NetAddress{{10, 0, 0, 9}, 5000}));

    client.send(NetChannel::Reliable, Bytes{1, 2});
    client.send(NetChannel::Unreliable, Bytes{3});
    EXPECT_FALSE(server.receive(7, NetChannel::Reliable)) << "nothing crosses before send_packets";
    client.send_packets();
    EXPECT_EQ(server.receive(7, NetChannel::Reliable), (Bytes{1, 2}));
    EXPECT_EQ(server.receive(7, NetChannel::Unreliable), (Bytes{3}));

    server.send(7, NetChannel::Reliable, Bytes{4});
    server.send_packets();
    EXPECT_EQ(client.receive(NetChannel::Reliable), (Bytes{4}));
    // Each receive takes one message, so a second call on the now-empty channel gives nothing.
    EXPECT_FALSE(client.receive(NetChannel::Reliable));
}

TEST(FakeNetwork, DeniesADuplicateIdAndAFullServerWithoutAnEvent) {
    struct Case {
        const char* name;
        std::size_t max_clients;
        ClientId second_id;
    };
    // Both cases end in the same denial: a second id 1 on a four-slot server, and a new id 2 on a
    // one-slot server already holding id 1.
    const Case cases[] = {{"duplicate id", 4, 1}, {"server full", 1, 2}};
    for (const Case& c : cases) {
        FakeServer server(c.max_clients);
        FakeClient first(server, 1, "ana");
        connect(first);
        take_events(server);
        FakeClient second(server, c.second_id, "bia");
        connect(second);
        EXPECT_FALSE(second.is_connected()) << c.name;
        EXPECT_EQ(second.disconnect_reason(), DisconnectReason{DisconnectKind::ConnectionDenied}) << c.name;
        // A denied client raises no ClientConnected, so the server's queue stays empty and the
        // first client is untouched.
        EXPECT_TRUE(take_events(server).empty()) << c.name;
        EXPECT_TRUE(first.is_connected()) << c.name;
    }
}

TEST(FakeNetwork, ServerDisconnectDeliversWhatWasSentBefore) {
    FakeServer server(4);
    FakeClient client(server, 7, "ana");
    connect(client);
    take_events(server);
    server.send(7, NetChannel::Reliable, Bytes{9});
    // Unlike a client's disconnect, this raises its event at once, with no server update.
    server.disconnect(7);
    EXPECT_EQ(take_events(server),
              (std::vector<ServerEvent>{ClientDisconnected{7, {DisconnectKind::DisconnectedByServer}}}));
    EXPECT_FALSE(client.is_connected());
    EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    // The reliable message queued before the disconnect still reaches the client, while the server
    // stops keeping stats for the id.
    EXPECT_EQ(client.receive(NetChannel::Reliable), (Bytes{9}));
    EXPECT_FALSE(server.stats(7));
}

TEST(FakeNetwork, ClientDisconnectShowsOnTheNextUpdateAfterItsLastMessages) {
    FakeServer server(4);
    {
        FakeClient client(server, 7, "ana");
        connect(client);
        take_events(server);
        client.send(NetChannel::Reliable, Bytes{5});
        client.disconnect();
        EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByClient});
    }
    // The client was destroyed after disconnecting: the server has no event yet but still holds
    // message 5 for id 7.
    EXPECT_TRUE(take_events(server).empty());
    EXPECT_EQ(server.receive(7, NetChannel::Reliable), (Bytes{5}));
    // Only this update turns the client's departure into a ClientDisconnected event, after which
    // id 7 can connect again.
    ASSERT_TRUE(server.update(Duration{}));
    EXPECT_EQ(take_events(server),
              (std::vector<ServerEvent>{ClientDisconnected{7, {DisconnectKind::DisconnectedByClient}}}));
    // The id is free again.
    FakeClient again(server, 7, "ana");
    connect(again);
    EXPECT_TRUE(again.is_connected());
}

TEST(FakeNetwork, DestroyingAClientDisconnectsIt) {
    FakeServer server(4);
    {
        FakeClient client(server, 7, "ana");
        connect(client);
    }
    ASSERT_TRUE(server.update(Duration{}));
    // ClientConnected was never drained, so both events come out, connect first, and destruction
    // counts as DisconnectedByClient.
    EXPECT_EQ(
        take_events(server),
        (std::vector<ServerEvent>{ClientConnected{7}, ClientDisconnected{7, {DisconnectKind::DisconnectedByClient}}}));
}

TEST(FakeNetwork, AFloodedReliableChannelDropsTheFlooder) {
    FakeServer server(4);
    FakeClient client(server, 7, "ana");
    connect(client);
    take_events(server);
    // The server reads nothing: a client may make it hold 64 KiB at most.
    for (std::size_t sent = 0; sent <= MAX_CLIENT_HELD; sent += MAX_CLIENT_MESSAGE) {
        // The loop runs one more time than the number of full messages that fit in
        // MAX_CLIENT_HELD, so the total always goes past the limit.
        client.send(NetChannel::Reliable, Bytes(MAX_CLIENT_MESSAGE));
    }
    client.send_packets();
    // The client learns of the drop as soon as its packets cross; the server's event waits for its
    // update.
    EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    ASSERT_TRUE(server.update(Duration{}));
    const auto events = take_events(server);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(reason_text(std::get<ClientDisconnected>(events[0]).reason),
              "received more than 65536 bytes not yet read");
}

TEST(FakeNetwork, AMessageLargerThanAClientSendsDropsTheClient) {
    FakeServer server(4);
    FakeClient client(server, 7, "ana");
    connect(client);
    take_events(server);
    // One byte over the per-message limit is enough, even unreliably. The client sees
    // DisconnectedByServer while the server records ReceivedMessageTooLarge.
    client.send(NetChannel::Unreliable, Bytes(MAX_CLIENT_MESSAGE + 1));
    client.send_packets();
    EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
    ASSERT_TRUE(server.update(Duration{}));
    EXPECT_EQ(take_events(server),
              (std::vector<ServerEvent>{ClientDisconnected{7, {DisconnectKind::ReceivedMessageTooLarge}}}));
}

TEST(FakeNetwork, DisconnectAllAndStats) {
    FakeServer server(4);
    FakeClient a(server, 1, "ana");
    FakeClient b(server, 2, "bia");
    connect(a);
    connect(b);
    take_events(server);
    const ConnectionStats figures{0.05, 0.01, 1200.0, 800.0};
    server.set_stats(2, figures);
    EXPECT_EQ(server.stats(2), figures);
    // Every connected client has stats, default until set, while an id that is not connected gives
    // an empty optional.
    EXPECT_EQ(server.stats(1), ConnectionStats{});
    EXPECT_FALSE(server.stats(3));
    // disconnect_all raises one event per connected client and disconnects each of them.
    server.disconnect_all();
    EXPECT_EQ(take_events(server).size(), 2u);
    EXPECT_FALSE(a.is_connected());
    EXPECT_FALSE(b.is_connected());
}

}  // namespace
}  // namespace ilvo
