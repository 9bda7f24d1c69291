#pragma once
// An in-memory stand-in for the connection layer, for tests of the server
// loop and the client session: no sockets, and no clock but the sum of the
// server's update steps. A FakeClient presents its hello on its first update
// and is admitted by the same rules as over ENet, at once or when its turn
// comes; messages cross at send_packets and can be read at once. The server
// must outlive its clients.

#include <cstddef>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/admission.h"
#include "net/connections.h"
#include "net/drop_report.h"
#include "net/hello.h"

namespace ilvo {

struct FakeLink;

class FakeServer final : public ServerConnections {
public:
    explicit FakeServer(std::size_t max_clients) : admission_(max_clients) {}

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

    // The figures reported for a connected client from now on.
    void set_stats(ClientId client, const ConnectionStats& stats);

private:
    friend class FakeClient;

    // False when the hello is denied; otherwise the link belongs to the server
    // too, accepted at once or waiting for its turn.
    bool present_hello(const std::shared_ptr<FakeLink>& link, std::span<const std::uint8_t> hello);
    // A client gives up while its hello waits.
    void withdraw(const FakeLink& link);
    // Accepts the waiting hellos whose turn has come.
    void let_in();
    // Ends a link that never got in, as a denial.
    void deny(FakeLink& link);
    // The connection ends for a reason of the client's side or of ours.
    void end(FakeLink& link, DisconnectReason server_reason, DisconnectReason client_reason);
    void deliver_to_client(FakeLink& link);
    FakeLink* find_open(ClientId client) const;

    Admission admission_;
    DropReport drops_;
    Duration now_{};
    std::unordered_map<ClientId, std::shared_ptr<FakeLink>> waiting_;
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
