/*
 * Turns a disconnect reason into console text, and maps the kinds that travel to and from ENet's
 * 32-bit disconnect data. Every other kind, and every unknown number, falls back to a timeout.
 */
#include "net/disconnect_reason.h"

#include <fmt/format.h>

#include "net/net_settings.h"

namespace ilvo {
namespace {

constexpr const char* CHANNEL_EXHAUSTED = "reliable channel memory usage was exhausted";

constexpr std::uint32_t WIRE_TIMED_OUT = 0;
constexpr std::uint32_t WIRE_BY_CLIENT = 1;
constexpr std::uint32_t WIRE_BY_SERVER = 2;
constexpr std::uint32_t WIRE_DENIED = 3;

}  // namespace

std::string reason_text(const DisconnectReason& reason) {
    switch (reason.kind) {
        case DisconnectKind::ConnectionTimedOut: return "ConnectionTimedOut";
        case DisconnectKind::DisconnectedByClient: return "DisconnectedByClient";
        case DisconnectKind::DisconnectedByServer: return "DisconnectedByServer";
        case DisconnectKind::ConnectionDenied: return "ConnectionDenied";
        case DisconnectKind::ConnectionRequestTimedOut: return "ConnectionRequestTimedOut";
        case DisconnectKind::ConnectionResponseTimedOut: return "ConnectionResponseTimedOut";
        case DisconnectKind::SendChannelExhausted:
            // The channel reasons name the channel from the reason itself; the size reasons print
            // the limits from net_settings.h.
            return fmt::format("send channel {} with error: {}", reason.channel, CHANNEL_EXHAUSTED);
        case DisconnectKind::ReceiveChannelExhausted:
            return fmt::format("receive channel {} with error: {}", reason.channel, CHANNEL_EXHAUSTED);
        case DisconnectKind::InvalidChannel:
            return fmt::format("received message with invalid channel {}", reason.channel);
        case DisconnectKind::ReceivedMessageTooLarge:
            return fmt::format("received message larger than {} bytes", MAX_CLIENT_MESSAGE);
        case DisconnectKind::ReceiveLimitExceeded:
            return fmt::format("received more than {} bytes not yet read", MAX_CLIENT_HELD);
    }
    // Reached only for a value outside the listed kinds, which then reads like a timeout.
    return "ConnectionTimedOut";
}

std::uint32_t reason_to_wire(DisconnectKind kind) {
    switch (kind) {
        case DisconnectKind::DisconnectedByClient: return WIRE_BY_CLIENT;
        case DisconnectKind::DisconnectedByServer: return WIRE_BY_SERVER;
        case DisconnectKind::ConnectionDenied: return WIRE_DENIED;
        // Kinds decided on one side only, such as exhausted channels or the request timeouts, go
        // out as 0, so the peer sees ConnectionTimedOut.
        default: return WIRE_TIMED_OUT;
    }
}

DisconnectReason reason_from_wire(std::uint32_t data) {
    switch (data) {
        case WIRE_BY_CLIENT: return {DisconnectKind::DisconnectedByClient};
        case WIRE_BY_SERVER: return {DisconnectKind::DisconnectedByServer};
        case WIRE_DENIED: return {DisconnectKind::ConnectionDenied};
        // Any number other than the three named ones becomes ConnectionTimedOut.
        default: return {DisconnectKind::ConnectionTimedOut};
    }
}

}  // namespace ilvo
