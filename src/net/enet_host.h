#pragma once
// The few things both ENet sides need: starting ENet, creating a host with
// our limits, address conversion and the brief servicing at shutdown.

#include <enet/enet.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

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

// Services the host until none of its peers is still connected or
// disconnecting, or `limit` has passed, so that queued disconnects leave.
void service_until_quiet(ENetHost& host, std::chrono::milliseconds limit);

}  // namespace ilvo
