#pragma once
// An in-memory stand-in for the connection layer, for tests of the server
// loop and the client session: no sockets and no clock. A FakeClient presents
// its hello on its first update and is admitted by the same rules as over
// ENet; messages cross at send_packets and can be read at once. The server
// must outlive its clients.

#include <cstddef>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/connections.h"
#include "net/hello.h"

namespace ilvo {

struct FakeLink;

class FakeServer final : public ServerConnections {
public:
    explicit FakeServer(std::size_t max_clients) : max_clients_(max_clients) {}

    Status update(Duration step) override;
    std::optional<ServerEvent> next_event() override;
    std::optional<Message> receive(ClientId client, NetChannel channel) override;
    void send(ClientId client, NetChannel channel, std::span<const std::uint8_t> message) override;
    void send_packets() override;
    void disconnect(ClientId client) override;
    void disconnect_all() override;
    std::optional<ConnectionStats> stats(ClientId client) const override;
    std::optional<NetAddress> client_address(ClientId client) const override;

    // The figures reported for a connected client from now on.
    void set_stats(ClientId client, const ConnectionStats& stats);

private:
    friend class FakeClient;

    // True when the hello is accepted; the link then belongs to the server too.
    bool present_hello(const std::shared_ptr<FakeLink>& link, std::span<const std::uint8_t> hello);
    // The connection ends for a reason of the client's side or of ours.
    void end(FakeLink& link, DisconnectReason server_reason, DisconnectReason client_reason);
    void deliver_to_client(FakeLink& link);
    FakeLink* find_open(ClientId client) const;

    std::size_t max_clients_;
    std::unordered_map<ClientId, std::shared_ptr<FakeLink>> clients_;
    std::vector<ClientDisconnected> departures_;
    std::deque<ServerEvent> events_;
};

class FakeClient final : public ClientConnection {
public:
    FakeClient(FakeServer& server, ClientId client_id, std::string_view player_name,
               std::optional<NetAddress> address = std::nullopt);
    ~FakeClient() override;
    FakeClient(const FakeClient&) = delete;
    FakeClient& operator=(const FakeClient&) = delete;

    Status update(Duration step) override;
    bool is_connected() const override;
    std::optional<DisconnectReason> disconnect_reason() const override;
    std::optional<Message> receive(NetChannel channel) override;
    void send(NetChannel channel, std::span<const std::uint8_t> message) override;
    void send_packets() override;
    void disconnect() override;
    ConnectionStats stats() const override;

private:
    FakeServer* server_;
    Hello hello_;
    bool hello_sent_ = false;
    std::shared_ptr<FakeLink> link_;
};

}  // namespace ilvo
