#pragma once
// Tagged messages go to one client on the reliable channel.

#include "net/connections.h"
#include "protocol/message.h"

namespace ilvo {

inline void send_reliable(ServerConnections& connections, ClientId client, const Message& message) {
    connections.send(client, NetChannel::Reliable, message);
}

}  // namespace ilvo
