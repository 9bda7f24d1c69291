/*
 * Pins the text shown for each disconnect reason and the wire codes that carry a reason kind
 * between peers.
 */
#include "net/disconnect_reason.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

TEST(DisconnectReason, TextsAreTheOnesThePlayerSees) {
    struct Case {
        DisconnectReason reason;
        const char* text;
    };
    // Kinds with no detail read as their own name; the channel kinds print the number held in the
    // reason, and the two size limits print as fixed byte counts.
    const std::vector<Case> cases = {
        {{DisconnectKind::ConnectionTimedOut}, "ConnectionTimedOut"},
        {{DisconnectKind::DisconnectedByClient}, "DisconnectedByClient"},
        {{DisconnectKind::DisconnectedByServer}, "DisconnectedByServer"},
        {{DisconnectKind::ConnectionDenied}, "ConnectionDenied"},
        {{DisconnectKind::ConnectionRequestTimedOut}, "ConnectionRequestTimedOut"},
        {{DisconnectKind::ConnectionResponseTimedOut}, "ConnectionResponseTimedOut"},
        {{DisconnectKind::SendChannelExhausted, 1},
         "send channel 1 with error: reliable channel memory usage was exhausted"},
        {{DisconnectKind::ReceiveChannelExhausted, 2},
         "receive channel 2 with error: reliable channel memory usage was exhausted"},
        {{DisconnectKind::InvalidChannel, 3}, "received message with invalid channel 3"},
        {{DisconnectKind::ReceivedMessageTooLarge}, "received message larger than 1284 bytes"},
        {{DisconnectKind::ReceiveLimitExceeded}, "received more than 65536 bytes not yet read"},
    };
    for (const Case& c : cases) EXPECT_EQ(reason_text(c.reason), c.text);
}

TEST(DisconnectReason, WireCodesTravelBothWays) {
    struct Case {
        DisconnectKind kind;
        std::uint32_t wire;
    };
    // Only these four kinds have wire codes, numbered 0 to 3 in this order.
    const std::vector<Case> cases = {
        {DisconnectKind::ConnectionTimedOut, 0},
        {DisconnectKind::DisconnectedByClient, 1},
        {DisconnectKind::DisconnectedByServer, 2},
        {DisconnectKind::ConnectionDenied, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reason_to_wire(c.kind), c.wire) << c.wire;
        // Decoding yields a reason with no detail, so it compares equal to one built from the kind
        // alone.
        EXPECT_EQ(reason_from_wire(c.wire), DisconnectReason{c.kind}) << c.wire;
    }
    // A value we never send reads like ENet's own timeout.
    EXPECT_EQ(reason_from_wire(77), DisconnectReason{DisconnectKind::ConnectionTimedOut});
}

}  // namespace
}  // namespace ilvo
