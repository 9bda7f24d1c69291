#pragma once
// The per-frame network step of the session: the connection advances, the
// login goes out once the connection is up, and every message the server
// sent is applied to the ClientState. Malformed or short messages are
// ignored whole and silently; only snapshot decode failures are counted.

#include "common/result.h"
#include "protocol/message.h"
#include "session/client_state.h"
#include "sim/collision.h"

namespace ilvo {

// Once per frame while the phase is not Refused, before the input handling.
// Sends LoginRequest once the connection first reports up, then applies the
// reliable messages and then the snapshots that have arrived. `world` is the
// client's collision world: pieces that arrive or leave change it. A failure
// of the connection layer's socket is the error; a server that ends the
// connection is not an error here (disconnect_reason_text says why).
Status update_network(ClientState& state, Duration frame_time, CollisionWorld& world);

// One message of the reliable channel, tag included.
void handle_server_message(ClientState& state, Bytes message, CollisionWorld& world);

// One message of the unreliable channel: a snapshot. When accepted it is
// counted, moves the interpolation clock, reconciles the own player and
// updates the remote players.
void handle_snapshot(ClientState& state, Bytes message, const CollisionWorld& world);

}  // namespace ilvo
