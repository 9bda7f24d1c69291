/*
 * Simulates the connection layer in memory. A FakeClient and the FakeServer share one FakeLink
 * through a shared_ptr, and each send_packets moves an outbox into the other side's
 * IncomingQueues. The client's first update presents its hello to admission_, which decides turns
 * as on the ENet side. waiting_ holds links by id until they are admitted into clients_. An end
 * from either side sets the client's reason at once and is reported to the server game on its next
 * update, while a server-side disconnect is reported at once.
 */
#include "net/fake_network.h"

#include <utility>

#include "net/incoming_queues.h"

namespace ilvo {

// Held by both the client and the server; the client's reason records how the connection ended for
// the client.
struct FakeLink {
    ClientId id = 0;
    std::optional<NetAddress> address;
    bool accepted = false;
    // Set once the connection has ended, with what the client reports.
    std::optional<DisconnectReason> client_reason;
    // The server's incoming queues carry the limits a client must keep; the client's queues use
    // the defaults.
    IncomingQueues to_server{ClientLimits{}};
    IncomingQueues to_client;
    std::vector<std::pair<NetChannel, Message>> client_outbox;
    std::vector<std::pair<NetChannel, Message>> server_outbox;
    ConnectionStats server_stats;

    // False before acceptance and after any end, which stops sending, delivery and stats on both
    // sides.
    bool open() const { return accepted && !client_reason; }
};

Status FakeServer::update(Duration step) {
    now_ += step;
    // Like the ENet side, a departure is reported on the update after it, so
    // the messages that came before it are still read.
    for (const ClientDisconnected& departure : departures_) {
        events_.push_back(departure);
        // A departure leaves clients_ only now, so receive still reads that client's messages up
        // to this update.
        clients_.erase(departure.client_id);
        admission_.forget(departure.client_id);
    }
    departures_.clear();
    // A hello still waiting at the deadline was kept out by the limits.
    for (const ClientId client : admission_.take_overdue(now_, HELLO_TIMEOUT)) {
        FakeLink& link = *waiting_.at(client);
        // A link without an address is denied without being counted.
        if (link.address) drops_.count(link.address->ip);
        deny(link);
    }
    let_in();
    drops_.print_due(now_);
    return {};
}

std::optional<ServerEvent> FakeServer::next_event() { return take_event(events_); }

std::optional<Message> FakeServer::receive(ClientId client, NetChannel channel) {
    const auto found = clients_.find(client);
    if (found == clients_.end()) return std::nullopt;
    return found->second->to_server.take(channel);
}

void FakeServer::send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) {
    // Held in the outbox until send_packets, or until a disconnect delivers it.
    if (FakeLink* link = find_open(client))
        link->server_outbox.emplace_back(channel, Message(message.begin(), message.end()));
}

void FakeServer::send_packets() {
    std::vector<FakeLink*> open;
    for (const auto& [client, link] : clients_) {
        if (link->open()) open.push_back(link.get());
    }
    for (FakeLink* link : open) deliver_to_client(*link);
}

// Messages already queued are delivered first. If delivery floods the client, end has already
// queued the departure, and the second open check returns.
void FakeServer::disconnect(ClientId client) {
    FakeLink* link = find_open(client);
    if (link == nullptr) return;
    deliver_to_client(*link);
    if (!link->open()) return;
    // Reported at once, unlike departures that come through end.
    events_.push_back(ClientDisconnected{client, {DisconnectKind::DisconnectedByServer}});
    link->client_reason = DisconnectReason{DisconnectKind::DisconnectedByServer};
    clients_.erase(client);
    admission_.forget(client);
}

// Ids are collected first, because disconnect erases from clients_.
void FakeServer::disconnect_all() {
    std::vector<ClientId> open;
    for (const auto& [client, link] : clients_) {
        if (link->open()) open.push_back(client);
    }
    for (const ClientId client : open) disconnect(client);
}

std::optional<ConnectionStats> FakeServer::stats(ClientId client) const {
    const FakeLink* link = find_open(client);
    if (link == nullptr) return std::nullopt;
    // Whatever set_stats last stored, or default values otherwise.
    return link->server_stats;
}

std::optional<NetAddress> FakeServer::client_address(ClientId client) const {
    const auto found = clients_.find(client);
    if (found == clients_.end()) return std::nullopt;
    return found->second->address;
}

void FakeServer::set_stats(ClientId client, const ConnectionStats& stats) {
    if (FakeLink* link = find_open(client)) link->server_stats = stats;
}

void FakeServer::trust(ClientId client) {
    admission_.trust(client);
    let_in();
}

bool FakeServer::present_hello(const std::shared_ptr<FakeLink>& link, std::span<const std::uint8_t> hello) {
    std::optional<HostAddress> host;
    if (link->address) host = link->address->ip;
    // A client without an address is queued with no host.
    const std::optional<ClientId> client = admission_.queue(hello, host, now_);
    if (!client) return false;
    link->id = *client;
    waiting_[*client] = link;
    // Runs straight away, so a hello may be accepted within present_hello.
    let_in();
    return true;
}

void FakeServer::withdraw(const FakeLink& link) {
    admission_.forget(link.id);
    waiting_.erase(link.id);
}

void FakeServer::let_in() {
    // Mirrors the ENet side: places are freed, then refusals go out, then newcomers come in.
    if (!admission_.anyone_waiting()) return;
    const Admission::Turns turns = admission_.take_turns(now_);
    for (const ClientId client : turns.displaced) {
        const FakeLink* link = find_open(client);
        // Skips a client that has already ended.
        if (link == nullptr) continue;
        if (link->address) drops_.count(link->address->ip);
        disconnect(client);
    }
    for (const ClientId client : turns.refused) deny(*waiting_.at(client));
    for (const ClientId client : turns.admitted) {
        const auto found = waiting_.find(client);
        // Ownership moves from waiting_ into clients_, and the client sees open() from here on.
        std::shared_ptr<FakeLink> link = std::move(found->second);
        waiting_.erase(found);
        link->accepted = true;
        clients_[client] = std::move(link);
        events_.push_back(ClientConnected{client});
    }
}

void FakeServer::deny(FakeLink& link) {
    // The link never reaches clients_, so the server game raises no event for it.
    link.client_reason = DisconnectReason{DisconnectKind::ConnectionDenied};
    waiting_.erase(link.id);
}

void FakeServer::end(FakeLink& link, DisconnectReason server_reason, DisconnectReason client_reason) {
    // The client sees the end at once, and the server learns of it on its next update.
    link.client_reason = client_reason;
    departures_.push_back(ClientDisconnected{link.id, server_reason});
}

void FakeServer::deliver_to_client(FakeLink& link) {
    // The outbox is emptied before delivery; on overflow the remaining messages are dropped.
    auto outbox = std::exchange(link.server_outbox, {});
    for (const auto& [channel, message] : outbox) {
        if (auto full = link.to_client.store(channel, message)) {
            // The client gives up on a server that floods it.
            end(link, {DisconnectKind::DisconnectedByClient}, *full);
            return;
        }
    }
}

FakeLink* FakeServer::find_open(ClientId client) const {
    const auto found = clients_.find(client);
    if (found == clients_.end() || !found->second->open()) return nullptr;
    return found->second.get();
}

FakeClient::FakeClient(FakeServer& server, ClientId client_id, std::string_view player_name,
                       std::optional<NetAddress> address)
    : server_(&server),
      hello_{NET_PROTOCOL_ID, client_id, make_user_data(player_name)},
      link_(std::make_shared<FakeLink>()) {
    link_->address = address;
}

FakeClient::~FakeClient() { disconnect(); }

Status FakeClient::update(Duration) {
    // The hello goes out only on the first update, and a refusal shows as ConnectionDenied.
    if (hello_sent_) return {};
    hello_sent_ = true;
    if (!server_->present_hello(link_, encode_hello(hello_))) {
        link_->client_reason = DisconnectReason{DisconnectKind::ConnectionDenied};
    }
    return {};
}

bool FakeClient::is_connected() const { return link_->open(); }

std::optional<DisconnectReason> FakeClient::disconnect_reason() const { return link_->client_reason; }

std::optional<Message> FakeClient::receive(NetChannel channel) { return link_->to_client.take(channel); }

void FakeClient::send(NetChannel channel, std::span<const std::uint8_t> message) {
    if (link_->open()) link_->client_outbox.emplace_back(channel, Message(message.begin(), message.end()));
}

void FakeClient::send_packets() {
    if (!link_->open()) return;
    auto outbox = std::exchange(link_->client_outbox, {});
    for (const auto& [channel, message] : outbox) {
        if (auto full = link_->to_server.store(channel, message)) {
            // A client that floods the server is ended with the overflow reason on the server
            // side, while the client sees DisconnectedByServer.
            server_->end(*link_, *full, {DisconnectKind::DisconnectedByServer});
            return;
        }
    }
}

void FakeClient::disconnect() {
    // Hello sent but neither accepted nor ended means the client is still waiting for its turn.
    if (hello_sent_ && !link_->accepted && !link_->client_reason) {
        // Still waiting for its turn.
        server_->withdraw(*link_);
        link_->client_reason = DisconnectReason{DisconnectKind::DisconnectedByClient};
        return;
    }
    // Covers a client that never sent its hello, was denied, or has already ended.
    if (!link_->open()) return;
    // Queued messages go out first, and that may itself end the link.
    send_packets();
    if (!link_->open()) return;
    server_->end(*link_, {DisconnectKind::DisconnectedByClient}, {DisconnectKind::DisconnectedByClient});
}

ConnectionStats FakeClient::stats() const { return {}; }

}  // namespace ilvo
