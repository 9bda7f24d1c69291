/*
 * Runs the client side of one ENet connection as a small state machine. update advances a local
 * clock, passes each ENet event to handle and then checks the stage deadlines. Once ENet connects,
 * the hello goes out on the control channel and the client waits for the server's accept. Game
 * messages pass through incoming_ and outgoing_, which share memory_ and blocks_. end records the
 * reason and clears the outgoing queue, while drop also tells the server.
 */
#include "net/enet_client.h"

#include <limits>

namespace ilvo {

Result<std::unique_ptr<EnetClient>> EnetClient::connect(const NetAddress& local, const NetAddress& server,
                                                        ClientId client_id, std::string_view player_name) {
    Result<EnetHostPtr> host = create_enet_host(local, 1);
    if (!host) return std::move(host).take_error();
    const ENetAddress server_address = to_enet(server);
    ENetPeer* peer = enet_host_connect(host->get(), &server_address, ENET_CHANNELS, 0);
    if (peer == nullptr) return Error{"no ENet peer is free for the connection"};
    const Hello hello{NET_PROTOCOL_ID, client_id, make_user_data(player_name)};
    // Built with new instead of make_unique because the constructor is private.
    return std::unique_ptr<EnetClient>(new EnetClient(std::move(*host), *peer, hello));
}

EnetClient::EnetClient(EnetHostPtr host, ENetPeer& peer, const Hello& hello)
    : host_(std::move(host)), peer_(&peer), hello_(hello), outgoing_(memory_, blocks_), figures_(Duration{}) {}

EnetClient::~EnetClient() {
    disconnect();
    service_until_quiet(*host_, SHUTDOWN_SERVICE_TIME);
}

Status EnetClient::update(Duration step) {
    now_ += step;
    // A held reason lasts only one update. Clearing the flag here lets it show now, unless this
    // update's events hold it again.
    reason_held_ = false;
    if (Status taken = service_events(*host_, [this](const ENetEvent& event) { handle(event); }); !taken) return taken;
    check_deadlines();
    // The figures advance only while connected, from ENet's running packet counters for the peer.
    if (stage_ == Stage::Connected) figures_.advance(now_, peer_->packetsSent, peer_->packetsLost);
    return {};
}

void EnetClient::handle(const ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // A connect event in any other stage is ignored.
            if (stage_ != Stage::Connecting) break;
            stage_ = Stage::AwaitingAccept;
            stage_started_ = now_;
            send_control(*peer_, encode_hello(hello_));
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            on_receive(event.channelID, {event.packet->data, event.packet->dataLength});
            // The packet is destroyed right after on_receive, so nothing may keep pointing into
            // its data once on_receive returns.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT: on_disconnect(event.data); break;
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetClient::on_receive(std::uint8_t channel, std::span<const std::uint8_t> message) {
    if (stage_ == Stage::Ended) return;
    figures_.count_received(message.size());
    if (channel == CONTROL_CHANNEL) {
        // Before the accept, other control messages are ignored; once connected, any control
        // message ends the connection as an invalid channel.
        if (stage_ == Stage::AwaitingAccept && is_accept_message(message)) {
            stage_ = Stage::Connected;
        } else if (stage_ == Stage::Connected) {
            drop({DisconnectKind::InvalidChannel, channel});
        }
        return;
    }
    if (channel >= GAME_CHANNELS) {
        drop({DisconnectKind::InvalidChannel, channel});
        return;
    }
    // Kept even before the accept: the accept travels on its own channel and
    // may arrive after the server's first messages.
    if (auto full = incoming_.store(static_cast<NetChannel>(channel), message)) drop(*full);
}

void EnetClient::on_disconnect(std::uint32_t data) {
    switch (stage_) {
        case Stage::Ended: return;
        // ENet ending the connection before it connected counts as the request timing out,
        // whatever data came with it.
        case Stage::Connecting: end({DisconnectKind::ConnectionRequestTimedOut}); return;
        case Stage::AwaitingAccept:
        case Stage::Connected:
            end(reason_from_wire(data));
            reason_held_ = !incoming_.empty();
            return;
    }
}

void EnetClient::check_deadlines() {
    // stage_started_ is set only on entering AwaitingAccept, so while Connecting the wait is
    // measured from the clock's start at zero.
    const Duration waited = now_ - stage_started_;
    if (stage_ == Stage::Connecting && waited >= CONNECT_TIMEOUT) {
        // A reset drops the peer locally without sending anything, since the server never
        // answered.
        enet_peer_reset(peer_);
        end({DisconnectKind::ConnectionRequestTimedOut});
    } else if (stage_ == Stage::AwaitingAccept && waited >= RESPONSE_TIMEOUT) {
        drop({DisconnectKind::ConnectionResponseTimedOut});
    }
}

void EnetClient::end(DisconnectReason reason) {
    stage_ = Stage::Ended;
    reason_ = reason;
    // With the queue cleared, nothing queued before the end goes out, and send refuses any new
    // message once the client is not connected.
    outgoing_.clear();
}

void EnetClient::drop(DisconnectReason reason) {
    // The server is told that the client left, whatever local reason is recorded.
    enet_peer_disconnect(peer_, reason_to_wire(DisconnectKind::DisconnectedByClient));
    end(reason);
}

// This also stays true during the update a reason is held, so the game keeps reading the server's
// last messages.
bool EnetClient::is_connected() const { return stage_ == Stage::Connected || reason_held_; }

std::optional<DisconnectReason> EnetClient::disconnect_reason() const {
    if (reason_held_) return std::nullopt;
    return reason_;
}

std::optional<Message> EnetClient::receive(NetChannel channel) { return incoming_.take(channel); }

void EnetClient::send(NetChannel channel, std::span<const std::uint8_t> message) {
    if (stage_ != Stage::Connected) return;
    if (auto full = outgoing_.push(channel, message)) drop(*full);
}

void EnetClient::send_packets() {
    // Only game messages are limited to BYTES_PER_TICK. The flush runs in every stage, so control
    // messages such as the hello leave as well.
    if (stage_ == Stage::Connected) figures_.count_sent(outgoing_.hand_over(*peer_, BYTES_PER_TICK));
    enet_host_flush(host_.get());
}

void EnetClient::disconnect() {
    if (stage_ == Stage::Ended) return;
    // Everything queued is handed over with no byte limit, and disconnect_later lets ENet deliver
    // it before the disconnect.
    outgoing_.hand_over(*peer_, std::numeric_limits<std::size_t>::max());
    enet_peer_disconnect_later(peer_, reason_to_wire(DisconnectKind::DisconnectedByClient));
    end({DisconnectKind::DisconnectedByClient});
}

// ENet keeps the round-trip time in milliseconds, so dividing by 1000 gives seconds.
ConnectionStats EnetClient::stats() const { return figures_.stats(peer_->roundTripTime / 1000.0); }

}  // namespace ilvo
