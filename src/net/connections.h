#pragma once
// What the game sees of the network: connections that come and go with a
// reason, messages received and sent on the game channels, and figures. The
// ENet layer and the in-memory fake both implement these interfaces, so the
// server loop and the client session run the same against either.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "common/result.h"
#include "net/disconnect_reason.h"
#include "net/net_address.h"
#include "net/net_settings.h"

namespace ilvo {

// One whole message as received, owned. The same type protocol/message.h
// calls Message, so the game hands what it reads straight to the decoders.
using Message = std::vector<std::uint8_t>;

struct ConnectionStats {
    double rtt_seconds = 0.0;
    double packet_loss = 0.0;  // fraction 0..1
    double bytes_sent_per_second = 0.0;
    double bytes_received_per_second = 0.0;

    bool operator==(const ConnectionStats&) const = default;
};

struct ClientConnected {
    ClientId client_id = 0;
    bool operator==(const ClientConnected&) const = default;
};

struct ClientDisconnected {
    ClientId client_id = 0;
    DisconnectReason reason;
    bool operator==(const ClientDisconnected&) const = default;
};

using ServerEvent = std::variant<ClientConnected, ClientDisconnected>;

// Takes the oldest event out of a queue of them.
std::optional<ServerEvent> take_event(std::deque<ServerEvent>& events);

class ServerConnections {
public:
    virtual ~ServerConnections() = default;

    // Advances the layer's clock by `step` and takes in what has arrived.
    // Fails only when the socket does.
    virtual Status update(Duration step) = 0;
    // Connected at accept, disconnected only for accepted clients.
    virtual std::optional<ServerEvent> next_event() = 0;
    virtual std::optional<Message> receive(ClientId client, NetChannel channel) = 0;
    // Queues a message; an exhausted reliable channel drops the connection.
    virtual void send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) = 0;
    // Puts the queued messages on the wire, at most BYTES_PER_TICK per client.
    virtual void send_packets() = 0;
    // Graceful: what was sent before still arrives. Raises the disconnect event.
    virtual void disconnect(ClientId client) = 0;
    virtual void disconnect_all() = 0;
    // The game has checked who the client is: from now on it no longer
    // counts among the connections its address has under way, and makes
    // room for the next one (net/admission.h).
    virtual void trust(ClientId client) = 0;
    virtual std::optional<ConnectionStats> stats(ClientId client) const = 0;
    virtual std::optional<NetAddress> client_address(ClientId client) const = 0;
    // The port the layer's socket is bound to, which the system picks when
    // asked for port 0; nothing for a layer without a socket of its own.
    virtual std::optional<std::uint16_t> bound_port() const { return std::nullopt; }
};

class ClientConnection {
public:
    virtual ~ClientConnection() = default;

    virtual Status update(Duration step) = 0;
    // True only once the server has accepted, until the connection ends.
    virtual bool is_connected() const = 0;
    // Nothing while the connection is up or still being set up.
    virtual std::optional<DisconnectReason> disconnect_reason() const = 0;
    virtual std::optional<Message> receive(NetChannel channel) = 0;
    virtual void send(NetChannel channel, std::span<const std::uint8_t> message) = 0;
    virtual void send_packets() = 0;
    virtual void disconnect() = 0;
    virtual ConnectionStats stats() const = 0;
};

}  // namespace ilvo
