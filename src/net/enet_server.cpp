/*
 * Runs the server over an ENet host. Each ENet connect becomes a Connection owned by connections_
 * and linked back through the peer's data pointer. A connection moves from Pending to Waiting when
 * admission_ queues its hello, then to Accepted, where clients_ maps its id to it, and it may end
 * as Departing. update advances the clock and drives every step in a fixed order, so the game sees
 * ClientConnected and ClientDisconnected in events_ only through next_event. A connection leaves
 * connections_ only through forget, which destroys it, so no caller touches a connection after
 * close or forget.
 */
#include "net/enet_server.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "net/hello.h"
#include "net/incoming_queues.h"
#include "net/link_figures.h"

namespace ilvo {

// One per ENet peer that has connected and is not yet forgotten; its stage decides which queues
// and maps hold it.
struct EnetServer::Connection {
    Connection(ENetPeer& enet_peer, ChannelMemory& memory, PacketBlocks& blocks, Duration now)
        : peer(&enet_peer),
          address(from_enet(enet_peer.address)),
          connected_at(now),
          outgoing(memory, blocks),
          figures(now) {}

    ENetPeer* peer;  // null once ENet has let go of it
    NetAddress address;
    Duration connected_at;
    Stage stage = Stage::Pending;
    // Stays 0 until answer_hello takes the id admission_ hands out; a Pending connection's id is
    // never used.
    ClientId id = 0;
    // Set only on the way to Departing, for raise_departures to report one update later.
    DisconnectReason departure;
    // Built on the ChannelMemory at this peer's slot index, so a reused slot reuses the same
    // memory.
    OutgoingQueue outgoing;
    IncomingQueues incoming{ClientLimits{}};
    LinkFigures figures;
};

namespace {

// The peer's place in ENet's peer array, found by pointer difference; for the fourth peer,
// host.peers + 3, it is 3, the index into memory_.
std::size_t peer_index(const ENetHost& host, const ENetPeer& peer) {
    return static_cast<std::size_t>(&peer - host.peers);
}

}  // namespace

Result<std::unique_ptr<EnetServer>> EnetServer::create(const NetAddress& bind, std::size_t max_clients) {
    Result<EnetHostPtr> host = create_enet_host(bind, server_peers(max_clients));
    if (!host) return std::move(host).take_error();
    // ENet keeps no more of one peer's packets waiting for delivery than a
    // client may make the server hold at all.
    (*host)->maximumWaitingData = MAX_CLIENT_HELD;
    // ENet turns away a connect from an address that holds this many peers,
    // in any state, even those still connecting that the layer never sees.
    (*host)->duplicatePeers = peers_per_address(max_clients);
    // Constructed with new because the constructor is private, which std::make_unique cannot
    // reach.
    return std::unique_ptr<EnetServer>(new EnetServer(std::move(*host), max_clients));
}

// memory_ is declared before host_, so it is built from the still-valid `host` before host_ takes
// ownership; reordering those members would read a moved-from pointer.
EnetServer::EnetServer(EnetHostPtr host, std::size_t max_clients)
    : memory_(host->peerCount), host_(std::move(host)), admission_(max_clients) {}

EnetServer::~EnetServer() {
    // Accepted clients are closed first so their queued messages are handed to ENet. A zero wait
    // then denies every Pending peer, because any age is at least zero. Only then does servicing
    // let the disconnects leave.
    disconnect_all();
    deny_unanswered(Duration::zero());
    service_until_quiet(*host_, SHUTDOWN_SERVICE_TIME);
}

NetAddress EnetServer::address() const { return from_enet(host_->address); }

std::optional<std::uint16_t> EnetServer::bound_port() const { return address().port; }

// Departures from the last update are raised before new events, which gives the game one update to
// read their messages. Overfilling is checked after servicing, so it sees freshly arrived
// fragments. Peers are freed after let_in, so the peers it has just admitted no longer count as
// unanswered. A failed servicing returns at once and skips the later steps.
Status EnetServer::update(Duration step) {
    now_ += step;
    raise_departures();
    if (Status taken = service_events(*host_, [this](const ENetEvent& event) { handle(event); }); !taken) return taken;
    drop_overfilling();
    deny_unanswered(HELLO_TIMEOUT);
    let_in();
    keep_peers_free();
    drops_.print_due(now_);
    for (Connection* connection : in_stage(Stage::Accepted)) {
        // Only Accepted connections are walked, and their peer is never null, because only
        // Departing ones lose it.
        connection->figures.advance(now_, connection->peer->packetsSent, connection->peer->packetsLost);
    }
    return {};
}

// A client whose connection ended while its last messages were unread is
// reported one update later, so the game reads them first.
void EnetServer::raise_departures() {
    for (const Connection* connection : in_stage(Stage::Departing)) {
        // The id and the reason are read before forget destroys the connection; the list walked is
        // a copy of pointers, so that erasure does not disturb the loop.
        events_.push_back(ClientDisconnected{connection->id, connection->departure});
        forget(*connection);
    }
}

void EnetServer::handle(const ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: on_connect(*event.peer); break;
        case ENET_EVENT_TYPE_RECEIVE:
            on_receive(*event.peer, event.channelID, {event.packet->data, event.packet->dataLength});
            // The packet is freed right after on_receive returns, so the span it was given is
            // valid only during that call.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: on_disconnect(*event.peer, event.data); break;
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetServer::on_connect(ENetPeer& peer) {
    auto connection = std::make_unique<Connection>(peer, memory_[peer_index(*host_, peer)], blocks_, now_);
    // Lets on_receive and on_disconnect find the connection from the ENet event; close and
    // keep_peers_free clear it to cut that link.
    peer.data = connection.get();
    connections_.push_back(std::move(connection));
}

// A large packet still being put together counts as soon as its first part
// arrives, so a peer sending one is dropped before it is complete.
void EnetServer::drop_overfilling() {
    // Departing connections are skipped because their peer is already gone.
    for (const Stage stage : {Stage::Pending, Stage::Waiting, Stage::Accepted}) {
        for (Connection* connection : in_stage(stage)) drop_if_overfilling(*connection);
    }
}

void EnetServer::drop_if_overfilling(Connection& connection) {
    // totalWaitingData is what ENet holds for this peer in packets not yet complete.
    if (auto over = connection.incoming.check_arriving(connection.peer->totalWaitingData)) close(connection, *over);
}

void EnetServer::on_receive(ENetPeer& peer, std::uint8_t channel, std::span<const std::uint8_t> message) {
    auto* connection = static_cast<Connection*>(peer.data);
    if (connection == nullptr) return;  // a peer we are already closing
    // The bytes are counted before the size check, so an oversized message still shows in the
    // figures.
    connection->figures.count_received(message.size());
    if (message.size() > MAX_CLIENT_MESSAGE) {
        close(*connection, {DisconnectKind::ReceivedMessageTooLarge});
        return;
    }
    // Game traffic before the accept is dropped.
    if (connection->stage == Stage::Pending) {
        // answer_hello may close and destroy the connection, so nothing after it may touch the
        // connection; a Pending peer's traffic on any other channel is ignored.
        if (channel == CONTROL_CHANNEL) answer_hello(*connection, message);
        return;
    }
    // A Waiting peer's messages, a second hello among them, are ignored until its turn comes.
    if (connection->stage == Stage::Waiting) return;
    // Once accepted, a channel number at or above GAME_CHANNELS closes the peer, with the number
    // carried in the reason.
    if (channel >= GAME_CHANNELS) {
        close(*connection, {DisconnectKind::InvalidChannel, channel});
        return;
    }
    if (auto full = connection->incoming.store(static_cast<NetChannel>(channel), message)) close(*connection, *full);
}

void EnetServer::on_disconnect(ENetPeer& peer, std::uint32_t data) {
    auto* connection = static_cast<Connection*>(peer.data);
    // Cleared before anything else, so this peer slot carries no stale link when ENet hands it to
    // a later connect.
    peer.data = nullptr;
    // Null when the server has already closed or forgotten this connection itself.
    if (connection == nullptr) return;
    // Not yet a client of the game, so it goes without an event.
    if (connection->stage == Stage::Pending || connection->stage == Stage::Waiting) {
        forget(*connection);
        return;
    }
    const DisconnectReason reason = reason_from_wire(data);
    if (connection->incoming.empty()) {
        events_.push_back(ClientDisconnected{connection->id, reason});
        forget(*connection);
        return;
    }
    // Kept in clients_ so receive can still read its messages. peer is nulled and outgoing is
    // cleared because nothing can be sent any more.
    connection->stage = Stage::Departing;
    connection->departure = reason;
    connection->peer = nullptr;
    connection->outgoing.clear();
}

void EnetServer::answer_hello(Connection& connection, std::span<const std::uint8_t> hello) {
    // Returns no id when the hello is refused, and the peer is then denied with a disconnect that
    // waits for its queued data.
    const std::optional<ClientId> client = admission_.queue(hello, connection.address.ip, connection.connected_at);
    if (!client) {
        close(connection, {DisconnectKind::ConnectionDenied});
        return;
    }
    connection.stage = Stage::Waiting;
    connection.id = *client;
}

void EnetServer::deny_unanswered(Duration waited) {
    // With waited at zero, every Pending peer is denied.
    for (Connection* connection : in_stage(Stage::Pending)) {
        if (now_ - connection->connected_at >= waited) close(*connection, {DisconnectKind::ConnectionDenied});
    }
    // A hello still waiting at the deadline was kept out by the limits.
    for (const ClientId client : admission_.take_overdue(now_, waited)) {
        // Each overdue id belongs to a Waiting connection: answer_hello records an id together
        // with the Waiting stage, and forget removes any id that is not Pending from admission_.
        Connection& connection = *find_waiting(client);
        drops_.count(connection.address.ip);
        close(connection, {DisconnectKind::ConnectionDenied});
    }
}

void EnetServer::let_in() {
    // Returns early so no turns are taken while no hello waits.
    if (!admission_.anyone_waiting()) return;
    const Admission::Turns turns = admission_.take_turns(now_);
    // Places are freed first, then refusals go out, and only then are newcomers accepted.
    for (const ClientId client : turns.displaced) {
        // One that ENet has already reported gone leaves by itself.
        if (Connection* connection = find_accepted(client)) {
            drops_.count(connection->address.ip);
            close(*connection, {DisconnectKind::DisconnectedByServer});
        }
    }
    for (const ClientId client : turns.refused) close(*find_waiting(client), {DisconnectKind::ConnectionDenied});
    for (const ClientId client : turns.admitted) accept(*find_waiting(client));
}

void EnetServer::accept(Connection& connection) {
    connection.stage = Stage::Accepted;
    // From here on receive, send and stats find the connection by its id.
    clients_[connection.id] = &connection;
    // Queued on the control channel so the client learns of its acceptance.
    send_control(*connection.peer, ACCEPT_MESSAGE);
    events_.push_back(ClientConnected{connection.id});
}

// ENet takes a free peer for every connect and turns the others away
// without a word, so room for newcomers is kept here: peers that never said
// their hello, then hellos still waiting, of the address holding the most
// of them. Those of an honest client answer within a round trip, so the
// oldest are ended first.
void EnetServer::keep_peers_free() {
    const bool unanswered = std::ranges::any_of(connections_, [](const auto& connection) {
        return connection->stage == Stage::Pending || connection->stage == Stage::Waiting;
    });
    // With no peer awaiting an answer there is nothing to end, so the peer table is not scanned.
    if (!unanswered) return;
    // Each ended peer is counted as freed, because disconnect_now returns its slot to the
    // disconnected state; with, say, 1 free peer and room for 4 wanted, up to 3 peers are ended.
    for (std::size_t free = free_peers(); free < SPARE_PEERS; ++free) {
        Connection* connection = first_to_end_for_room();
        // Nothing is left to end, even though fewer peers than wanted are free.
        if (connection == nullptr) return;
        drops_.count(connection->address.ip);
        ENetPeer& peer = *connection->peer;
        // Cleared so that any later event for this slot finds no connection.
        peer.data = nullptr;
        // At once, not after an acknowledgement that a flood need not send.
        enet_peer_disconnect_now(&peer, reason_to_wire(DisconnectKind::ConnectionDenied));
        forget(*connection);
    }
}

std::size_t EnetServer::free_peers() const {
    // Only slots in the disconnected state count; zombie and disconnecting peers still hold
    // theirs.
    return static_cast<std::size_t>(
        std::count_if(host_->peers, host_->peers + host_->peerCount,
                      [](const ENetPeer& peer) { return peer.state == ENET_PEER_STATE_DISCONNECTED; }));
}

EnetServer::Connection* EnetServer::first_to_end_for_room() const {
    // Counts the Pending and Waiting connections of each address. The std::map keeps addresses
    // ordered, so max_element picks the lowest address among those tied for most.
    std::map<HostAddress, std::size_t> held;
    for (const auto& connection : connections_) {
        if (connection->stage == Stage::Pending || connection->stage == Stage::Waiting) ++held[connection->address.ip];
    }
    if (held.empty()) return nullptr;
    const HostAddress busiest =
        std::ranges::max_element(held, {}, &std::pair<const HostAddress, std::size_t>::second)->first;
    Connection* first = nullptr;
    for (const auto& connection : connections_) {
        if (connection->address.ip != busiest) continue;
        if (connection->stage != Stage::Pending && connection->stage != Stage::Waiting) continue;
        // A Pending peer at 5 s ranks (false, 5 s), which comes before a Waiting peer at 1 s,
        // ranked (true, 1 s); within a stage the older peer comes first.
        const auto rank = [](const Connection& c) { return std::pair(c.stage == Stage::Waiting, c.connected_at); };
        if (first == nullptr || rank(*connection) < rank(*first)) first = connection.get();
    }
    return first;
}

void EnetServer::close(Connection& connection, DisconnectReason reason) {
    ENetPeer& peer = *connection.peer;
    // Cleared so that later receive or disconnect events for this peer are ignored.
    peer.data = nullptr;
    switch (reason.kind) {
        case DisconnectKind::ConnectionDenied:
            // Waits for the data already queued before the disconnect leaves.
            enet_peer_disconnect_later(&peer, reason_to_wire(DisconnectKind::ConnectionDenied));
            break;
        case DisconnectKind::DisconnectedByServer:
            // No byte limit applies, so everything still queued goes ahead of the disconnect.
            connection.outgoing.hand_over(peer, std::numeric_limits<std::size_t>::max());
            enet_peer_disconnect_later(&peer, reason_to_wire(DisconnectKind::DisconnectedByServer));
            break;
        default:
            // A peer that broke the rules: what is still queued is not worth sending.
            enet_peer_disconnect(&peer, reason_to_wire(DisconnectKind::DisconnectedByServer));
            break;
    }
    // Only accepted clients were announced to the game, so only they are reported gone.
    if (connection.stage == Stage::Accepted) events_.push_back(ClientDisconnected{connection.id, reason});
    // Destroys the connection; the caller's reference dangles from here on.
    forget(connection);
}

void EnetServer::forget(const Connection& connection) {
    // A Pending connection has no id in admission_ yet.
    if (connection.stage != Stage::Pending) admission_.forget(connection.id);
    if (connection.stage == Stage::Accepted || connection.stage == Stage::Departing) clients_.erase(connection.id);
    // Erasing the unique_ptr destroys the connection.
    std::erase_if(connections_, [&](const auto& held) { return held.get() == &connection; });
}

const std::vector<EnetServer::Connection*>& EnetServer::in_stage(Stage stage) {
    // Every call overwrites the shared list, so a caller walking one list must not call in_stage
    // again until it is done; close and forget never call it.
    in_stage_.clear();
    for (const auto& connection : connections_) {
        if (connection->stage == stage) in_stage_.push_back(connection.get());
    }
    return in_stage_;
}

EnetServer::Connection* EnetServer::find(ClientId client) const {
    // clients_ still holds Departing connections, so this also finds clients that left with unread
    // messages.
    const auto found = clients_.find(client);
    return found == clients_.end() ? nullptr : found->second;
}

EnetServer::Connection* EnetServer::find_accepted(ClientId client) const {
    Connection* connection = find(client);
    return connection != nullptr && connection->stage == Stage::Accepted ? connection : nullptr;
}

// A linear scan, because Waiting connections are not kept in clients_.
EnetServer::Connection* EnetServer::find_waiting(ClientId client) const {
    for (const auto& connection : connections_) {
        if (connection->stage == Stage::Waiting && connection->id == client) return connection.get();
    }
    return nullptr;
}

std::optional<ServerEvent> EnetServer::next_event() { return take_event(events_); }

std::optional<Message> EnetServer::receive(ClientId client, NetChannel channel) {
    Connection* connection = find(client);
    if (connection == nullptr) return std::nullopt;
    // Also serves a Departing client, which lets the game drain its last messages.
    return connection->incoming.take(channel);
}

void EnetServer::send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) {
    Connection* connection = find_accepted(client);
    if (connection == nullptr) return;
    // A full queue closes the client, and close raises its ClientDisconnected.
    if (auto full = connection->outgoing.push(channel, message)) close(*connection, *full);
}

void EnetServer::send_packets() {
    for (Connection* connection : in_stage(Stage::Accepted)) {
        // At most BYTES_PER_TICK bytes per client are handed to ENet; the bytes handed over are
        // counted into the figures.
        connection->figures.count_sent(connection->outgoing.hand_over(*connection->peer, BYTES_PER_TICK));
    }
    // Sends at once instead of waiting for the next servicing.
    enet_host_flush(host_.get());
}

void EnetServer::disconnect(ClientId client) {
    if (Connection* connection = find_accepted(client)) close(*connection, {DisconnectKind::DisconnectedByServer});
}

void EnetServer::trust(ClientId client) {
    // The client's standing changes with admission_, and let_in then runs straight away.
    admission_.trust(client);
    // The next waiting hello need not wait for the next update.
    let_in();
}

void EnetServer::disconnect_all() {
    for (Connection* connection : in_stage(Stage::Accepted)) {
        close(*connection, {DisconnectKind::DisconnectedByServer});
    }
}

std::optional<ConnectionStats> EnetServer::stats(ClientId client) const {
    const Connection* connection = find_accepted(client);
    if (connection == nullptr) return std::nullopt;
    // ENet's round trip is in milliseconds, so 40 becomes 0.04 seconds.
    return connection->figures.stats(connection->peer->roundTripTime / 1000.0);
}

std::optional<NetAddress> EnetServer::client_address(ClientId client) const {
    // Uses find, so a Departing client still has its address.
    const Connection* connection = find(client);
    if (connection == nullptr) return std::nullopt;
    return connection->address;
}

}  // namespace ilvo
