#pragma once
// The few things both ENet sides need: starting ENet, creating a host with
// our limits, address conversion, taking in events, sending on the control
// channel and the brief servicing at shutdown.

#include <enet/enet.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "common/result.h"
#include "net/net_address.h"

namespace ilvo {

struct EnetHostDeleter {
    void operator()(ENetHost* host) const { enet_host_destroy(host); }
};
using EnetHostPtr = std::unique_ptr<ENetHost, EnetHostDeleter>;

// A host bound to `bind` with `peers` peers and our channel count, packet
// size and buffering limits. The error is the system's reason, for the
// caller to put into its own words.
Result<EnetHostPtr> create_enet_host(const NetAddress& bind, std::size_t peers);

ENetAddress to_enet(const NetAddress& address);
NetAddress from_enet(const ENetAddress& address);

// Whether datagrams wait on the host's socket, without taking any in.
bool datagrams_waiting(ENetHost& host);

// Hands every event that has arrived to `handle`; fails when the socket does.
// Each servicing walks the host's whole peer table twice (a server's holds
// twice its clients and spares), so the events one servicing took in are
// handed out as they are, and the host is serviced again only while
// datagrams still wait: ENet takes in at most 256 at a time. A servicing
// that brings no event ends it, so datagrams that bring none cannot hold it.
template <class Handle>
Status service_events(ENetHost& host, Handle&& handle) {
    ENetEvent event;
    for (;;) {
        int result = enet_host_service(&host, &event, 0);
        if (result == 0) return {};
        if (result < 0) return Error{"receiving on the UDP socket failed"};
        while (result > 0) {
            handle(event);
            result = enet_host_check_events(&host, &event);
        }
        if (!datagrams_waiting(host)) return {};
    }
}

// Queues a handshake message on our control channel.
void send_control(ENetPeer& peer, std::span<const std::uint8_t> message);

// Services the host until none of its peers is still connected or
// disconnecting, or `limit` has passed, so that queued disconnects leave;
// a disconnect still held back behind unacknowledged data then leaves at
// once, without the data.
void service_until_quiet(ENetHost& host, std::chrono::milliseconds limit);

}  // namespace ilvo
