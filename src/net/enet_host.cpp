#include "net/enet_host.h"

#include <cerrno>
#include <cstring>

#include "net/net_settings.h"

namespace ilvo {
namespace {

Status start_enet() {
    // enet_initialize only sets up the platform's sockets; once per process.
    static const int result = enet_initialize();
    if (result != 0) return Error{"ENet could not be initialised"};
    return {};
}

bool is_quiet(const ENetHost& host) {
    for (std::size_t i = 0; i < host.peerCount; ++i) {
        const ENetPeerState state = host.peers[i].state;
        if (state != ENET_PEER_STATE_DISCONNECTED && state != ENET_PEER_STATE_ZOMBIE) return false;
    }
    return true;
}

}  // namespace

Result<EnetHostPtr> create_enet_host(const NetAddress& bind, std::size_t peers) {
    if (Status started = start_enet(); !started) return std::move(started).take_error();
    const ENetAddress address = to_enet(bind);
    errno = 0;
    EnetHostPtr host(enet_host_create(&address, peers, ENET_CHANNELS, 0, 0));
    if (!host) {
        return Error{errno != 0 ? std::strerror(errno) : "could not create the ENet host"};
    }
    // No message is larger than a channel's memory, and a peer may not make
    // ENet hold more than that in packets still being put together.
    host->maximumPacketSize = CHANNEL_MEMORY;
    host->maximumWaitingData = CHANNEL_MEMORY;
    return host;
}

ENetAddress to_enet(const NetAddress& address) {
    ENetAddress result{};
    std::memcpy(&result.host, address.ip.data(), address.ip.size());
    result.port = address.port;
    return result;
}

NetAddress from_enet(const ENetAddress& address) {
    NetAddress result;
    std::memcpy(result.ip.data(), &address.host, result.ip.size());
    result.port = address.port;
    return result;
}

bool datagrams_waiting(ENetHost& host) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    if (enet_socket_wait(host.socket, &condition, 0) != 0) return false;
    // An interrupted look saw nothing: servicing once more finds out.
    return (condition & (ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT)) != 0;
}

void send_control(ENetPeer& peer, std::span<const std::uint8_t> message) {
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(&peer, CONTROL_CHANNEL, packet) != 0) enet_packet_destroy(packet);
}

void service_until_quiet(ENetHost& host, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    enet_host_flush(&host);
    while (!is_quiet(host) && std::chrono::steady_clock::now() < deadline) {
        ENetEvent event;
        if (enet_host_service(&host, &event, 5) < 0) return;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    // A peer whose disconnect still waits for its data to be acknowledged (a
    // far end too slow to answer in the time) is sent it now, with the reason
    // it was to get: otherwise it learns of the end only at its timeout.
    for (std::size_t i = 0; i < host.peerCount; ++i) {
        ENetPeer& peer = host.peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECT_LATER) enet_peer_disconnect_now(&peer, peer.eventData);
    }
}

}  // namespace ilvo
