#pragma once
// The server side of the connection layer over ENet. ENet connects peers; a
// peer becomes a client of the game only when its hello is accepted, which
// may have to wait for its turn (net/admission.h).

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "net/admission.h"
#include "net/connections.h"
#include "net/drop_report.h"
#include "net/enet_host.h"
#include "net/outgoing_queue.h"
#include "net/packet_blocks.h"

namespace ilvo {

class EnetServer final : public ServerConnections {
public:
    // Binds `bind` (port 0 picks a free one) for up to `max_clients` clients.
    static Result<std::unique_ptr<EnetServer>> create(const NetAddress& bind, std::size_t max_clients);
    // Disconnects every client, denies every peer still without an answer,
    // and services the host briefly so they hear it.
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // The bound address, with the port the system chose.
    NetAddress address() const;

    Status update(Duration step) override;
    std::optional<ServerEvent> next_event() override;
    std::optional<Message> receive(ClientId client, NetChannel channel) override;
    void send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) override;
    void send_packets() override;
    void disconnect(ClientId client) override;
    void disconnect_all() override;
    void trust(ClientId client) override;
    std::optional<ConnectionStats> stats(ClientId client) const override;
    std::optional<NetAddress> client_address(ClientId client) const override;
    std::optional<std::uint16_t> bound_port() const override;

private:
    // A peer is pending until it says its hello, then waits for its turn to
    // be accepted; an accepted client departs when ENet reports it gone with
    // messages still unread.
    enum class Stage { Pending, Waiting, Accepted, Departing };
    struct Connection;

    EnetServer(EnetHostPtr host, std::size_t max_clients);

    void raise_departures();
    void handle(const ENetEvent& event);
    void on_connect(ENetPeer& peer);
    void on_receive(ENetPeer& peer, std::uint8_t channel, std::span<const std::uint8_t> message);
    void on_disconnect(ENetPeer& peer, std::uint32_t data);
    // Drops the peers that would make the server hold more than a client may.
    void drop_overfilling();
    void drop_if_overfilling(Connection& connection);
    void answer_hello(Connection& connection, std::span<const std::uint8_t> hello);
    // Denies the peers that have waited `waited` or longer without an answer.
    void deny_unanswered(Duration waited);
    // Accepts the waiting hellos whose turn has come.
    void let_in();
    void accept(Connection& connection);
    // Ends peers without an answer until SPARE_PEERS ENet peers are free.
    void keep_peers_free();
    std::size_t free_peers() const;
    // The oldest peer without an answer of the address that has the most,
    // one that never said its hello before one waiting for its turn.
    Connection* first_to_end_for_room() const;
    // Ends a connection on our side; an accepted one raises its event.
    void close(Connection& connection, DisconnectReason reason);
    void forget(const Connection& connection);
    // The connections in `stage` as a list that the caller may close while
    // it walks it; the list holds until the next call.
    const std::vector<Connection*>& in_stage(Stage stage);
    Connection* find(ClientId client) const;
    Connection* find_accepted(ClientId client) const;
    Connection* find_waiting(ClientId client) const;

    // Declared first so that they outlive the host and the queues whose
    // packets point into them.
    std::vector<ChannelMemory> memory_;
    PacketBlocks blocks_;
    EnetHostPtr host_;
    Admission admission_;
    DropReport drops_;
    Duration now_{};
    std::vector<std::unique_ptr<Connection>> connections_;
    // Accepted clients, and those that left with messages still unread.
    std::unordered_map<ClientId, Connection*> clients_;
    std::deque<ServerEvent> events_;
    // The list in_stage hands out, kept for its memory: made anew at every
    // call, a list of a full server's clients is a request of over 1 KB, which
    // the C library serves only after merging its small free chunks.
    std::vector<Connection*> in_stage_;
};

}  // namespace ilvo
