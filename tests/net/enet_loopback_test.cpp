#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/console.h"
#include "loopback.h"
#include "net/admission.h"
#include "net/drop_report.h"
#include "net/enet_client.h"
#include "net/enet_server.h"
#include "net/hello.h"
#include "protocol/input_batch.h"

namespace ilvo {
namespace {

using std::chrono::milliseconds;
using test::LOOPBACK;
using test::RawEnetPeer;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

class Loopback : public ::testing::Test {
protected:
    void start(std::size_t max_clients) {
        Result<std::unique_ptr<EnetServer>> created = EnetServer::create(LOOPBACK, max_clients);
        ASSERT_TRUE(created) << created.error();
        server = std::move(*created);
    }

    EnetClient& add_client(ClientId id, std::string_view name = "ana") {
        return add_client_to(server->address(), id, name);
    }

    EnetClient& add_client_to(const NetAddress& address, ClientId id, std::string_view name = "ana") {
        clients.push_back(connect_from(LOOPBACK.ip, address, id, name));
        return *clients.back();
    }

    // A client from `host` to the server, which tick serves once it is among `clients`.
    std::unique_ptr<EnetClient> connect_from(const HostAddress& host, ClientId id, std::string_view name = "ana") {
        return connect_from(host, server->address(), id, name);
    }

    static std::unique_ptr<EnetClient> connect_from(const HostAddress& host, const NetAddress& address, ClientId id,
                                                    std::string_view name) {
        Result<std::unique_ptr<EnetClient>> created = EnetClient::connect({host, 0}, address, id, name);
        EXPECT_TRUE(created) << created.error();
        return std::move(*created);
    }

    EnetClient& connected_client(ClientId id) {
        EnetClient& client = add_client(id);
        EXPECT_TRUE(run_until([&] { return client.is_connected() && has_event(ClientConnected{id}); }));
        return client;
    }

    RawEnetPeer& add_raw_peer() {
        raw_peers.push_back(std::make_unique<RawEnetPeer>(RawEnetPeer::connect_to(server->address())));
        return *raw_peers.back();
    }

    // A bare peer that has said its hello and been accepted.
    RawEnetPeer& accepted_raw_peer(ClientId id) {
        RawEnetPeer& peer = add_raw_peer();
        EXPECT_TRUE(run_until([&] { return peer.connected; }));
        peer.send(CONTROL_CHANNEL, encode_hello({NET_PROTOCOL_ID, id, make_user_data("ana")}));
        EXPECT_TRUE(run_until([&] { return has_event(ClientConnected{id}); }));
        return peer;
    }

    // One tick of every side: take in, then send.
    void tick(Duration step = milliseconds(1)) {
        if (server) {
            ASSERT_TRUE(server->update(step));
            while (auto event = server->next_event()) events.push_back(*event);
        }
        for (const auto& client : clients) ASSERT_TRUE(client->update(step));
        for (const auto& raw : raw_peers) raw->service();
        for (const auto& client : clients) client->send_packets();
        if (server) server->send_packets();
    }

    template <class Done>
    bool run_until(Done&& done, Duration step = milliseconds(1)) {
        return test::poll_until([&] { tick(step); }, done);
    }

    // The server's events so far, including those raised outside a tick.
    const std::vector<ServerEvent>& all_events() {
        while (auto event = server->next_event()) events.push_back(*event);
        return events;
    }

    bool has_event(const ServerEvent& event) const { return std::ranges::find(events, event) != events.end(); }

    std::unique_ptr<EnetServer> server;
    std::vector<std::unique_ptr<EnetClient>> clients;
    std::vector<std::unique_ptr<RawEnetPeer>> raw_peers;
    std::vector<ServerEvent> events;
};

TEST_F(Loopback, ConnectsAndCarriesChannels0And1BothWays) {
    start(4);
    EnetClient& client = add_client(0x1234);
    EXPECT_FALSE(client.is_connected());
    EXPECT_FALSE(client.disconnect_reason());
    ASSERT_TRUE(run_until([&] { return client.is_connected() && !events.empty(); }));
    EXPECT_EQ(events, (std::vector<ServerEvent>{ClientConnected{0x1234}}));
    const std::optional<NetAddress> address = server->client_address(0x1234);
    ASSERT_TRUE(address);
    EXPECT_EQ(address->ip, LOOPBACK.ip);
    EXPECT_NE(address->port, 0);

    client.send(NetChannel::Unreliable, bytes_of("input"));
    client.send(NetChannel::Reliable, bytes_of("request"));
    server->send(0x1234, NetChannel::Unreliable, bytes_of("snapshot"));
    server->send(0x1234, NetChannel::Reliable, bytes_of("notice"));
    std::vector<Bytes> at_server[2];
    std::vector<Bytes> at_client[2];
    ASSERT_TRUE(run_until([&] {
        for (const NetChannel channel : {NetChannel::Unreliable, NetChannel::Reliable}) {
            while (auto message = server->receive(0x1234, channel))
                at_server[channel_index(channel)].push_back(*message);
            while (auto message = client.receive(channel)) at_client[channel_index(channel)].push_back(*message);
        }
        return at_server[0].size() + at_server[1].size() + at_client[0].size() + at_client[1].size() == 4;
    }));
    EXPECT_EQ(at_server[0], std::vector<Bytes>{bytes_of("input")});
    EXPECT_EQ(at_server[1], std::vector<Bytes>{bytes_of("request")});
    EXPECT_EQ(at_client[0], std::vector<Bytes>{bytes_of("snapshot")});
    EXPECT_EQ(at_client[1], std::vector<Bytes>{bytes_of("notice")});
}

TEST_F(Loopback, ADuplicateIdOrAFullServerIsDeniedWithoutAnEvent) {
    struct Case {
        const char* name;
        std::size_t max_clients;
        ClientId second_id;
    };
    const Case cases[] = {{"duplicate client id", 4, 1}, {"server full", 1, 2}};
    for (const Case& c : cases) {
        start(c.max_clients);
        clients.clear();
        events.clear();
        connected_client(1);
        // Full means full of clients the game trusts: an untrusted one may
        // still give its place to a client of another address.
        server->trust(1);
        EnetClient& second = add_client(c.second_id, "bia");
        ASSERT_TRUE(run_until([&] { return second.disconnect_reason().has_value(); })) << c.name;
        EXPECT_EQ(reason_text(*second.disconnect_reason()), "ConnectionDenied") << c.name;
        EXPECT_FALSE(second.is_connected()) << c.name;
        EXPECT_EQ(events, (std::vector<ServerEvent>{ClientConnected{1}})) << c.name;
        EXPECT_TRUE(clients.front()->is_connected()) << c.name;
    }
}

TEST_F(Loopback, ABadHelloIsDeniedWithoutAnEvent) {
    const auto good = encode_hello({NET_PROTOCOL_ID, 5, make_user_data("ana")});
    const auto other_protocol = encode_hello({NET_PROTOCOL_ID ^ 1, 5, make_user_data("ana")});
    struct Case {
        const char* name;
        Bytes hello;
    };
    const Case cases[] = {
        {"another protocol id", Bytes(other_protocol.begin(), other_protocol.end())},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"empty", Bytes{}},
    };
    start(4);
    for (const Case& c : cases) {
        RawEnetPeer& peer = add_raw_peer();
        ASSERT_TRUE(run_until([&] { return peer.connected; })) << c.name;
        peer.send(CONTROL_CHANNEL, c.hello);
        ASSERT_TRUE(run_until([&] { return peer.disconnect_data.has_value(); })) << c.name;
        EXPECT_EQ(reason_from_wire(*peer.disconnect_data), DisconnectReason{DisconnectKind::ConnectionDenied})
            << c.name;
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(Loopback, ASilentPeerIsDroppedAtTheHelloDeadline) {
    start(4);
    RawEnetPeer& peer = add_raw_peer();
    ASSERT_TRUE(run_until([&] { return peer.connected; }));
    // From here the layer's clock moves only when the test says so.
    const Duration still = Duration::zero();
    tick(still);  // the server takes in the peer's acknowledgement: ENet connected
    tick(HELLO_TIMEOUT - milliseconds(1));
    for (int i = 0; i < 20; ++i) tick(still);
    EXPECT_FALSE(peer.disconnect_data) << "still within the deadline";
    tick(milliseconds(1));
    ASSERT_TRUE(run_until([&] { return peer.disconnect_data.has_value(); }, still));
    EXPECT_EQ(reason_from_wire(*peer.disconnect_data), DisconnectReason{DisconnectKind::ConnectionDenied});
    EXPECT_TRUE(events.empty());
}

// Peers that connect and never say their hello, from one address or a few,
// each connected again as soon as the server ends it: a client from another
// address still gets in at once, long before the hello deadline frees room.
TEST_F(Loopback, PeersThatNeverSayTheirHelloLeaveRoomForAnotherAddress) {
    struct Case {
        const char* name;
        std::vector<HostAddress> flooders;
        std::size_t each;
    };
    const Case cases[] = {
        {"one address, twice as many peers as slots", {{127, 0, 0, 1}}, 16},
        {"three addresses, more peers than the server has", {{127, 0, 0, 1}, {127, 0, 0, 3}, {127, 0, 0, 4}}, 12},
    };
    constexpr std::size_t SLOTS = 8;
    constexpr Duration TICK = std::chrono::microseconds(16667);
    constexpr int SETTLE_TICKS = 30;
    constexpr int DEADLINE_TICKS = static_cast<int>(HELLO_TIMEOUT / TICK);
    for (const Case& c : cases) {
        start(SLOTS);
        clients.clear();
        events.clear();
        test::SilentFlood flood(server->address(), c.flooders, c.each);
        for (int i = 0; i < SETTLE_TICKS; ++i) {
            tick(TICK);
            flood.service();
        }
        ASSERT_GE(flood.connected(), SLOTS) << c.name;

        clients.push_back(connect_from({127, 0, 0, 2}, 77));
        EnetClient& newcomer = *clients.back();
        int ticks = 0;
        for (; !newcomer.is_connected() && ticks < DEADLINE_TICKS; ++ticks) {
            tick(TICK);
            flood.service();
        }
        EXPECT_TRUE(newcomer.is_connected()) << c.name;
        EXPECT_LT(ticks, DEADLINE_TICKS - SETTLE_TICKS) << c.name << ": in before a silent peer's deadline";
        EXPECT_TRUE(has_event(ClientConnected{77})) << c.name;
        server.reset();
    }
}

// The last free slot, and clients of one address that say their hello and
// then nothing, each opened again as soon as it ends: a login from another
// address gets in every time, and the drop line names the address whose
// connections were ended.
TEST_F(Loopback, HellosOfOneAddressLeaveTheLastSlotToALoginFromAnother) {
    struct Case {
        const char* name;
        std::size_t max_clients;
        bool host_playing;
        // The flood ends each of its clients itself just before its grace
        // runs out, to hand the slot to its next hello.
        bool flood_ends_its_logins;
    };
    const Case cases[] = {
        {"one slot", 1, false, false},
        {"one slot, the flood ending each login just before its grace runs out", 1, false, true},
        {"a game for two with the host playing", 2, true, false},
    };
    constexpr HostAddress FLOOD{127, 0, 0, 1};
    constexpr HostAddress OTHER{127, 0, 0, 2};
    constexpr std::size_t FLOODING = 4;
    constexpr ClientId ATTEMPTS = 4;
    constexpr Duration TICK = std::chrono::microseconds(16667);
    // Far more than a login needs, even one that waits for the grace of a
    // login of the flood's that just got the slot.
    constexpr int ATTEMPT_TICKS = static_cast<int>(2 * HELLO_TIMEOUT / TICK);
    // Short of the grace by the few ticks the end takes to reach the server.
    constexpr int FLOOD_LOGIN_TICKS = static_cast<int>((LOGIN_GRACE - milliseconds(100)) / TICK);
    const Bytes login_request = bytes_of("login");
    for (const Case& c : cases) {
        ConsoleCapture console;
        start(c.max_clients);
        clients.clear();
        events.clear();
        ClientId next_id = 1000;
        if (c.host_playing) {
            connected_client(next_id);
            server->trust(next_id++);
        }
        const std::size_t first_flooding = clients.size();
        for (std::size_t i = 0; i < FLOODING; ++i) clients.push_back(connect_from(FLOOD, next_id++, "mute"));
        // Kept until the end of the case: one that ended itself would wait for
        // the server to hear of it.
        std::vector<std::unique_ptr<EnetClient>> ended;
        std::vector<int> ticks_in(FLOODING, 0);
        const auto flood_tick = [&] {
            tick(TICK);
            for (std::size_t i = 0; i < FLOODING; ++i) {
                std::unique_ptr<EnetClient>& flooding = clients[first_flooding + i];
                if (flooding->disconnect_reason()) {
                    ended.push_back(std::exchange(flooding, connect_from(FLOOD, next_id++, "mute")));
                    ticks_in[i] = 0;
                } else if (c.flood_ends_its_logins && flooding->is_connected() &&
                           ++ticks_in[i] >= FLOOD_LOGIN_TICKS) {
                    flooding->disconnect();
                }
            }
        };
        const auto flood_holds_a_slot = [&] {
            return std::any_of(clients.begin() + first_flooding, clients.begin() + first_flooding + FLOODING,
                               [](const auto& client) { return client->is_connected(); });
        };
        for (int ticks = 0; !flood_holds_a_slot() && ticks < ATTEMPT_TICKS; ++ticks) flood_tick();
        ASSERT_TRUE(flood_holds_a_slot()) << c.name;

        for (ClientId attempt = 1; attempt <= ATTEMPTS; ++attempt) {
            clients.push_back(connect_from(OTHER, attempt));
            EnetClient& newcomer = *clients.back();
            // The login: a request as soon as the client is in, and the game's
            // trust when the server has read it.
            bool requested = false;
            bool logged_in = false;
            for (int ticks = 0; !logged_in && !newcomer.disconnect_reason() && ticks < ATTEMPT_TICKS; ++ticks) {
                flood_tick();
                if (newcomer.is_connected() && !requested) {
                    newcomer.send(NetChannel::Reliable, login_request);
                    requested = true;
                }
                if (server->receive(attempt, NetChannel::Reliable) == login_request) {
                    server->trust(attempt);
                    logged_in = true;
                }
            }
            EXPECT_TRUE(logged_in) << c.name << ", attempt " << attempt << ": "
                                   << (newcomer.disconnect_reason() ? reason_text(*newcomer.disconnect_reason())
                                                                    : "still not in");
            // It leaves, and the flood takes the slot again.
            newcomer.disconnect();
            for (int ticks = 0; !flood_holds_a_slot() && ticks < ATTEMPT_TICKS; ++ticks) flood_tick();
            ASSERT_TRUE(flood_holds_a_slot()) << c.name << ", attempt " << attempt;
        }
        // Long enough for every drop so far to be told.
        for (Duration told{}; told <= DROP_REPORT_INTERVAL; told += TICK) flood_tick();

        std::vector<std::string> drop_lines;
        for (const std::string& line : console.texts(Stream::out)) {
            if (line.starts_with("[net] dropped ")) drop_lines.push_back(line);
        }
        // A flood that ends its clients itself may have none ended.
        EXPECT_TRUE(c.flood_ends_its_logins || !drop_lines.empty()) << c.name;
        for (const std::string& line : drop_lines) {
            EXPECT_TRUE(line.ends_with(" from 127.0.0.1: too many at once from one address")) << c.name << ": " << line;
        }
        server.reset();
    }
}

TEST_F(Loopback, GameTrafficBeforeTheAcceptIsDropped) {
    start(4);
    RawEnetPeer& peer = add_raw_peer();
    ASSERT_TRUE(run_until([&] { return peer.connected; }));
    peer.send(1, bytes_of("too early"));
    ASSERT_TRUE(run_until([&] { return peer.all_acknowledged(); }));
    const auto hello = encode_hello({NET_PROTOCOL_ID, 9, make_user_data("ana")});
    peer.send(CONTROL_CHANNEL, hello);
    ASSERT_TRUE(run_until([&] { return has_event(ClientConnected{9}); }));
    ASSERT_TRUE(run_until([&] { return !peer.received.empty(); }));
    EXPECT_EQ(peer.received.front(), (std::pair<std::uint8_t, Bytes>{CONTROL_CHANNEL, Bytes{1}})) << "the accept";
    peer.send(1, bytes_of("in time"));
    std::vector<Bytes> received;
    ASSERT_TRUE(run_until([&] {
        while (auto message = server->receive(9, NetChannel::Reliable)) received.push_back(*message);
        return !received.empty();
    }));
    EXPECT_EQ(received, std::vector<Bytes>{bytes_of("in time")});
}

TEST_F(Loopback, ServerDisconnectArrivesAfterTheMessageSentJustBefore) {
    start(4);
    EnetClient& client = connected_client(3);
    server->send(3, NetChannel::Reliable, bytes_of("Tempo de login esgotado"));
    server->disconnect(3);
    EXPECT_EQ(all_events().back(), (ServerEvent{ClientDisconnected{3, {DisconnectKind::DisconnectedByServer}}}));
    // Read the way the game does: only while the connection is reported up.
    std::vector<Bytes> received;
    ASSERT_TRUE(run_until([&] {
        if (client.is_connected()) {
            while (auto message = client.receive(NetChannel::Reliable)) received.push_back(*message);
        }
        return client.disconnect_reason().has_value();
    }));
    EXPECT_EQ(received, std::vector<Bytes>{bytes_of("Tempo de login esgotado")});
    EXPECT_EQ(reason_text(*client.disconnect_reason()), "DisconnectedByServer");
    EXPECT_FALSE(server->stats(3));
}

// ENet hands a message to the layer before the end of the connection comes
// in; when both come within one update, the end shows one update later, so
// that a game that reads only while connected still reads the message.
TEST_F(Loopback, TheEndArrivingWithTheLastMessageShowsOnlyAfterItCanBeRead) {
    RawEnetPeer bare = RawEnetPeer::listen();
    EnetClient& client = add_client_to(bare.address(), 1);
    const auto step = [&] {
        tick();
        bare.service();
    };
    ASSERT_TRUE(test::poll_until(step, [&] { return !bare.received.empty(); }));
    bare.send(CONTROL_CHANNEL, ACCEPT_MESSAGE);
    ASSERT_TRUE(test::poll_until(step, [&] { return client.is_connected(); }));
    bare.send(1, bytes_of("Servidor cheio: nenhum lote livre"));
    ASSERT_TRUE(test::poll_until(step, [&] { return bare.all_acknowledged(); }));
    enet_peer_disconnect(&bare.peer(), reason_to_wire(DisconnectKind::DisconnectedByServer));
    ASSERT_TRUE(test::poll_until(step, [&] { return bare.disconnect_data.has_value(); }));
    EXPECT_TRUE(client.is_connected()) << "the game reads while the connection is reported up";
    EXPECT_FALSE(client.disconnect_reason());
    EXPECT_EQ(client.receive(NetChannel::Reliable), bytes_of("Servidor cheio: nenhum lote livre"));
    tick();
    EXPECT_FALSE(client.is_connected());
    EXPECT_EQ(client.disconnect_reason(), DisconnectReason{DisconnectKind::DisconnectedByServer});
}

TEST_F(Loopback, AClientsLastMessageIsReadBeforeItsDepartureIsRaised) {
    start(4);
    RawEnetPeer& peer = accepted_raw_peer(4);
    peer.send(1, bytes_of("drop item"));
    ASSERT_TRUE(run_until([&] { return peer.all_acknowledged(); }));
    enet_peer_disconnect(&peer.peer(), reason_to_wire(DisconnectKind::DisconnectedByClient));
    ASSERT_TRUE(run_until([&] { return peer.disconnect_data.has_value(); }));
    EXPECT_EQ(events, (std::vector<ServerEvent>{ClientConnected{4}}));
    EXPECT_EQ(server->receive(4, NetChannel::Reliable), bytes_of("drop item"));
    tick();
    EXPECT_EQ(events.back(), (ServerEvent{ClientDisconnected{4, {DisconnectKind::DisconnectedByClient}}}));
}

TEST_F(Loopback, ClientDisconnectArrivesAfterItsLastMessageAndFreesTheId) {
    start(4);
    EnetClient& client = connected_client(3);
    client.send(NetChannel::Reliable, bytes_of("last words"));
    client.disconnect();
    EXPECT_EQ(reason_text(*client.disconnect_reason()), "DisconnectedByClient");
    std::vector<Bytes> received;
    ASSERT_TRUE(run_until([&] {
        while (auto message = server->receive(3, NetChannel::Reliable)) received.push_back(*message);
        return events.size() == 2;
    }));
    EXPECT_EQ(received, std::vector<Bytes>{bytes_of("last words")});
    EXPECT_EQ(events.back(), (ServerEvent{ClientDisconnected{3, {DisconnectKind::DisconnectedByClient}}}));
    connected_client(3);
}

TEST_F(Loopback, ClosingEitherEndIsHeardByTheOther) {
    start(4);
    EnetClient& client = connected_client(1);
    connected_client(2);
    clients.pop_back();  // the destructor says goodbye
    ASSERT_TRUE(run_until([&] { return events.size() == 3; }));
    EXPECT_EQ(events.back(), (ServerEvent{ClientDisconnected{2, {DisconnectKind::DisconnectedByClient}}}));
    server.reset();
    ASSERT_TRUE(run_until([&] { return client.disconnect_reason().has_value(); }));
    EXPECT_EQ(reason_text(*client.disconnect_reason()), "DisconnectedByServer");
}

// A client too slow to acknowledge what the server sent last (a guest that
// draws a frame a second) still hears the end of a server that stops,
// rather than waiting out its own timeout.
TEST_F(Loopback, AStoppingServerIsHeardByAClientTooSlowToAcknowledge) {
    start(4);
    RawEnetPeer& peer = accepted_raw_peer(5);
    server->send(5, NetChannel::Reliable, bytes_of("snapshot"));
    server->send_packets();
    server.reset();  // the peer answers nothing meanwhile
    ASSERT_TRUE(test::poll_until([&] { peer.service(); }, [&] { return peer.disconnect_data.has_value(); }));
    EXPECT_EQ(*peer.disconnect_data, reason_to_wire(DisconnectKind::DisconnectedByServer));
}

// A bare peer, which nothing on its side holds back, against a server that
// reads nothing: what one client may make the server hold is small.
TEST_F(Loopback, APeerFloodingAReliableChannelIsDropped) {
    struct Case {
        const char* name;
        std::size_t message_size;
        std::size_t count;
        std::optional<DisconnectKind> dropped_for;
    };
    const std::size_t fitting = MAX_CLIENT_HELD / MAX_CLIENT_MESSAGE;
    const std::vector<Case> cases = {
        {"the largest messages, as much as may be held", MAX_CLIENT_MESSAGE, fitting, std::nullopt},
        {"one of those more", MAX_CLIENT_MESSAGE, fitting + 1, DisconnectKind::ReceiveLimitExceeded},
        {"a message one byte too large", MAX_CLIENT_MESSAGE + 1, 1, DisconnectKind::ReceivedMessageTooLarge},
        {"a tick's worth in one message", BYTES_PER_TICK, 1, DisconnectKind::ReceivedMessageTooLarge},
        {"a packet larger than may be held, dropped while it arrives", 1024 * 1024, 1,
         DisconnectKind::ReceiveLimitExceeded},
    };
    start(8);
    ClientId id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        RawEnetPeer& peer = accepted_raw_peer(++id);
        for (std::size_t i = 0; i < c.count; ++i) peer.send(1, Bytes(c.message_size, 0x5A));
        if (!c.dropped_for) {
            ASSERT_TRUE(run_until([&] { return peer.all_acknowledged(); }));
            tick();
            EXPECT_EQ(events, (std::vector<ServerEvent>{ClientConnected{id}}));
            std::size_t read = 0;
            while (server->receive(id, NetChannel::Reliable)) ++read;
            EXPECT_EQ(read, c.count);
            server->disconnect(id);
            all_events();  // its departure, before the next case
            continue;
        }
        ASSERT_TRUE(run_until([&] { return events.size() == 2; }));
        EXPECT_EQ(events.back(), (ServerEvent{ClientDisconnected{id, {*c.dropped_for}}}));
        ASSERT_TRUE(run_until([&] { return peer.disconnect_data.has_value(); }));
        EXPECT_EQ(reason_from_wire(*peer.disconnect_data), DisconnectReason{DisconnectKind::DisconnectedByServer});
    }
}

// The largest valid message a client can write, an input batch of 255
// commands, keeps it connected and arrives whole; its reader takes the
// first 32. A message one byte larger still ends the connection.
TEST_F(Loopback, AFullInputBatchPassesAndALargerMessageDropsTheClient) {
    start(2);
    EnetClient& client = connected_client(1);
    const std::vector<InputCommand> commands(255, InputCommand{.buttons = 1, .yaw = 2, .pitch = 3});
    const Message batch = encode_client_input(7, 300, commands);
    ASSERT_EQ(batch.size(), 1284u);
    client.send(NetChannel::Unreliable, batch);
    std::optional<Message> received;
    ASSERT_TRUE(run_until([&] { return (received = server->receive(1, NetChannel::Unreliable)).has_value(); }));
    EXPECT_EQ(*received, batch);
    const std::optional<InputBatch> read = decode_client_input(*received);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->commands, std::vector<InputCommand>(INPUT_BATCH_READ_COMMANDS, commands.front()));
    EXPECT_TRUE(client.is_connected());
    EXPECT_EQ(events, (std::vector<ServerEvent>{ClientConnected{1}}));

    client.send(NetChannel::Unreliable, Message(batch.size() + 1, 0x5A));
    ASSERT_TRUE(run_until([&] { return client.disconnect_reason().has_value(); }));
    EXPECT_EQ(events.back(), (ServerEvent{ClientDisconnected{1, {DisconnectKind::ReceivedMessageTooLarge}}}));
}

// ENet takes in at most 256 datagrams each time the host is serviced: one
// update still takes in every message that waits, however many datagrams
// carry them.
TEST_F(Loopback, OneUpdateTakesInMoreDatagramsThanENetReadsAtOnce) {
    start(2);
    EnetClient& client = connected_client(1);
    constexpr std::size_t DATAGRAMS = 300;
    // Each message leaves on its own datagram, and they all wait on the
    // server's socket before its update.
    for (std::size_t i = 0; i < DATAGRAMS; ++i) {
        client.send(NetChannel::Reliable, Bytes{static_cast<std::uint8_t>(i)});
        client.send_packets();
    }
    ASSERT_TRUE(server->update(milliseconds(1)));
    std::vector<std::uint8_t> received;
    while (const std::optional<Message> message = server->receive(1, NetChannel::Reliable)) {
        received.push_back(message->front());
    }
    ASSERT_EQ(received.size(), DATAGRAMS);
    for (std::size_t i = 0; i < DATAGRAMS; ++i) EXPECT_EQ(received[i], static_cast<std::uint8_t>(i)) << i;
}

TEST_F(Loopback, SendingPastTheChannelMemoryDropsTheSender) {
    start(4);
    EnetClient& client = connected_client(1);
    connected_client(2);
    // Exactly the channel's memory is allowed; one byte more is not.
    client.send(NetChannel::ReliableOrdered, Bytes(CHANNEL_MEMORY - 1));
    client.send(NetChannel::ReliableOrdered, Bytes(1));
    EXPECT_TRUE(client.is_connected());
    client.send(NetChannel::ReliableOrdered, Bytes(1));
    EXPECT_FALSE(client.is_connected());
    EXPECT_EQ(reason_text(*client.disconnect_reason()),
              "send channel 2 with error: reliable channel memory usage was exhausted");
    ASSERT_TRUE(run_until([&] { return has_event(ClientDisconnected{1, {DisconnectKind::DisconnectedByClient}}); }));

    server->send(2, NetChannel::Reliable, Bytes(CHANNEL_MEMORY));
    server->send(2, NetChannel::Reliable, Bytes(1));
    EXPECT_EQ(all_events().back(), (ServerEvent{ClientDisconnected{2, {DisconnectKind::SendChannelExhausted, 1}}}));
    ASSERT_TRUE(run_until([&] { return clients.back()->disconnect_reason().has_value(); }));
    EXPECT_EQ(reason_text(*clients.back()->disconnect_reason()), "DisconnectedByServer");
}

TEST_F(Loopback, AcknowledgedDataFreesTheChannelMemory) {
    start(4);
    EnetClient& client = connected_client(1);
    std::size_t received = 0;
    // Three rounds of 4 MiB would exhaust the 5 MiB if acknowledgements did
    // not give the memory back. The server sends: a client may not make it
    // hold that much.
    for (std::size_t round = 1; round <= 3; ++round) {
        for (int i = 0; i < 4; ++i) server->send(1, NetChannel::Reliable, Bytes(1024 * 1024));
        ASSERT_TRUE(client.is_connected()) << "round " << round;
        ASSERT_TRUE(run_until([&] {
            while (auto message = client.receive(NetChannel::Reliable)) received += message->size();
            return received == round * 4 * 1024 * 1024;
        })) << "round "
            << round;
        // The last acknowledgement reaches the server.
        tick();
        tick();
    }
    EXPECT_EQ(events, (std::vector<ServerEvent>{ClientConnected{1}}));
}

TEST_F(Loopback, AMessageOnTheControlChannelAfterTheAcceptIsAnInvalidChannel) {
    start(4);
    RawEnetPeer& peer = accepted_raw_peer(6);
    peer.send(CONTROL_CHANNEL, encode_hello({NET_PROTOCOL_ID, 6, make_user_data("ana")}));
    ASSERT_TRUE(run_until([&] { return events.size() == 2; }));
    const ClientDisconnected& dropped = std::get<ClientDisconnected>(events.back());
    EXPECT_EQ(reason_text(dropped.reason), "received message with invalid channel 3");
    ASSERT_TRUE(run_until([&] { return peer.disconnect_data.has_value(); }));
    EXPECT_EQ(reason_from_wire(*peer.disconnect_data), DisconnectReason{DisconnectKind::DisconnectedByServer});
}

TEST_F(Loopback, AServerThatNeverAnswersTimesTheClientOut) {
    // A bare UDP port: ENet never connects.
    RawEnetPeer deaf = RawEnetPeer::listen();
    EnetClient& unheard = add_client_to(deaf.address(), 1);
    tick(CONNECT_TIMEOUT - milliseconds(1));
    EXPECT_FALSE(unheard.disconnect_reason());
    tick(milliseconds(1));
    ASSERT_TRUE(unheard.disconnect_reason());
    EXPECT_EQ(reason_text(*unheard.disconnect_reason()), "ConnectionRequestTimedOut");

    // An ENet host that takes the connection but never accepts the hello.
    RawEnetPeer mute = RawEnetPeer::listen();
    EnetClient& waiting = add_client_to(mute.address(), 2);
    ASSERT_TRUE(test::poll_until(
        [&] {
            tick(Duration::zero());
            mute.service();
        },
        [&] { return !mute.received.empty(); }));
    EXPECT_EQ(mute.received.front().first, CONTROL_CHANNEL);
    EXPECT_EQ(decode_hello(mute.received.front().second)->client_id, 2u);
    tick(RESPONSE_TIMEOUT - milliseconds(1));
    EXPECT_FALSE(waiting.disconnect_reason());
    EXPECT_FALSE(waiting.is_connected());
    tick(milliseconds(1));
    ASSERT_TRUE(waiting.disconnect_reason());
    EXPECT_EQ(reason_text(*waiting.disconnect_reason()), "ConnectionResponseTimedOut");
}

TEST_F(Loopback, FiguresShowRoundTripTimeRatesAndLoss) {
    start(4);
    test::LossyRelay relay(server->address());
    EnetClient& client = add_client_to(relay.address(), 8);
    const auto step_all = [&](Duration step) {
        relay.pump();
        tick(step);
        relay.pump();
    };
    ASSERT_TRUE(test::poll_until([&] { step_all(milliseconds(1)); },
                                 [&] { return client.is_connected() && has_event(ClientConnected{8}); }));
    relay.drop_one_in(4);
    // Steady traffic both ways, with windows of layer time closing as it
    // goes; every figure of each side must show up at some point.
    const Bytes message(200, 7);
    ConnectionStats server_peak;
    ConnectionStats client_peak;
    const auto raise = [](ConnectionStats& peak, const ConnectionStats& stats) {
        peak.rtt_seconds = std::max(peak.rtt_seconds, stats.rtt_seconds);
        peak.packet_loss = std::max(peak.packet_loss, stats.packet_loss);
        peak.bytes_sent_per_second = std::max(peak.bytes_sent_per_second, stats.bytes_sent_per_second);
        peak.bytes_received_per_second = std::max(peak.bytes_received_per_second, stats.bytes_received_per_second);
    };
    const auto all_filled = [](const ConnectionStats& peak) {
        return peak.rtt_seconds > 0.0 && peak.packet_loss > 0.0 && peak.bytes_sent_per_second > 0.0 &&
               peak.bytes_received_per_second > 0.0;
    };
    ASSERT_TRUE(test::poll_until(
        [&] {
            client.send(NetChannel::Reliable, message);
            server->send(8, NetChannel::Reliable, message);
            step_all(milliseconds(20));
            while (server->receive(8, NetChannel::Reliable)) {
            }
            while (client.receive(NetChannel::Reliable)) {
            }
            raise(server_peak, *server->stats(8));
            raise(client_peak, client.stats());
        },
        [&] { return all_filled(server_peak) && all_filled(client_peak); }));
    for (const ConnectionStats& peak : {server_peak, client_peak}) {
        EXPECT_LT(peak.rtt_seconds, 0.5);
        EXPECT_LE(peak.packet_loss, 1.0);
    }
}

TEST_F(Loopback, BindingATakenPortFails) {
    start(4);
    const Result<std::unique_ptr<EnetServer>> second = EnetServer::create(server->address(), 4);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Address already in use");
}

}  // namespace
}  // namespace ilvo
