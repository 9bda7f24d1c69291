#pragma once
// The client side of the connection layer over ENet: one peer to the server,
// connected for the game once the server accepts its hello.

#include <memory>
#include <string_view>

#include "net/connections.h"
#include "net/enet_host.h"
#include "net/hello.h"
#include "net/incoming_queues.h"
#include "net/link_figures.h"
#include "net/outgoing_queue.h"
#include "net/packet_blocks.h"

namespace ilvo {

class EnetClient final : public ClientConnection {
public:
    // Starts connecting from `local` (the game uses 0.0.0.0:0) to `server`.
    // The hello carries `client_id` and the first bytes of `player_name`.
    static Result<std::unique_ptr<EnetClient>> connect(const NetAddress& local, const NetAddress& server,
                                                       ClientId client_id, std::string_view player_name);
    // Disconnects and services the host briefly so the server hears it.
    ~EnetClient() override;
    EnetClient(const EnetClient&) = delete;
    EnetClient& operator=(const EnetClient&) = delete;

    Status update(Duration step) override;
    bool is_connected() const override;
    std::optional<DisconnectReason> disconnect_reason() const override;
    std::optional<Message> receive(NetChannel channel) override;
    void send(NetChannel channel, std::span<const std::uint8_t> message) override;
    void send_packets() override;
    void disconnect() override;
    ConnectionStats stats() const override;

private:
    enum class Stage { Connecting, AwaitingAccept, Connected, Ended };

    EnetClient(EnetHostPtr host, ENetPeer& peer, const Hello& hello);

    void handle(const ENetEvent& event);
    void on_receive(std::uint8_t channel, std::span<const std::uint8_t> message);
    void on_disconnect(std::uint32_t data);
    void check_deadlines();
    void end(DisconnectReason reason);
    // Ends the connection on our side and tells the server.
    void drop(DisconnectReason reason);

    // Declared first so that they outlive the host and the queue whose
    // packets point into them.
    ChannelMemory memory_;
    PacketBlocks blocks_;
    EnetHostPtr host_;
    ENetPeer* peer_;
    Hello hello_;
    Stage stage_ = Stage::Connecting;
    Duration now_{};
    Duration stage_started_{};
    OutgoingQueue outgoing_;
    IncomingQueues incoming_;
    LinkFigures figures_;
    std::optional<DisconnectReason> reason_;
    // The server ended the connection while messages it sent were unread: the
    // end shows from the next update on, so the game reads them first.
    bool reason_held_ = false;
};

}  // namespace ilvo
