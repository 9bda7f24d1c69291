#pragma once
// Why a connection ended. The first four travel between the peers as ENet's
// disconnect data; the others are decided on one side only.

#include <cstdint>
#include <string>

namespace ilvo {

enum class DisconnectKind : std::uint8_t {
    ConnectionTimedOut,
    DisconnectedByClient,
    DisconnectedByServer,
    ConnectionDenied,
    ConnectionRequestTimedOut,
    ConnectionResponseTimedOut,
    SendChannelExhausted,
    ReceiveChannelExhausted,
    InvalidChannel,
    ReceivedMessageTooLarge,  // from a client, above MAX_CLIENT_MESSAGE
    ReceiveLimitExceeded,     // a client's data held, above MAX_CLIENT_HELD
};

struct DisconnectReason {
    DisconnectKind kind = DisconnectKind::ConnectionTimedOut;
    std::uint8_t channel = 0;  // for the channel reasons

    bool operator==(const DisconnectReason&) const = default;
};

// The words the game prints for a reason.
std::string reason_text(const DisconnectReason& reason);

// ENet's disconnect data for a reason that travels; 0 is what ENet itself
// reports on a timeout.
std::uint32_t reason_to_wire(DisconnectKind kind);
DisconnectReason reason_from_wire(std::uint32_t data);

}  // namespace ilvo
