#pragma once
// The own player moves at once, without waiting for the server: each fixed
// step runs the shared movement step and remembers the command with its
// result. Every frame the newest commands go to the server in one unreliable
// batch. When a snapshot says which command the server applied last and
// where that left the player, the acknowledged commands are dropped; if the
// client's result for that command differs, the commands the server has not
// applied yet are replayed from the server's pose, and the jump goes into a
// correction offset of the drawn position that fades out.

#include <cstdint>

#include "session/client_state.h"
#include "sim/collision.h"
#include "sim/movement.h"

namespace ilvo {

// A correction at least this long (metres) is shown as a jump.
constexpr float CORRECTION_SNAP_DISTANCE = 2.0f;
// The time constant (seconds) with which a correction fades.
constexpr float CORRECTION_FADE_SECONDS = 0.1f;

// One fixed 1/60 s step; does nothing before Welcome (the command is lost).
void predict_local_player(ClientState& state, const InputCommand& command, const CollisionWorld& world);

// Once per frame after the fixed steps: while connected and once a command
// exists, sends the batch of the newest commands (up to 8, each batch
// repeating them) with the newest accepted snapshot tick; then puts what the
// connection has queued on the wire. The connection layer reports its own
// failures as a disconnect reason.
void flush_network(ClientState& state);

// For an accepted snapshot while the own pose is valid: the server applied
// `acked_sequence` last and the player stands at `server_pose`.
void reconcile_own_player(ClientState& state, std::uint32_t acked_sequence, const MoveState& server_pose,
                          const CollisionWorld& world);

// Fades the correction offset by a frame of dt seconds.
void fade_correction(OwnPlayer& own, float dt);

}  // namespace ilvo
