/*
 * Keeps the own player ahead of the server. Each fixed step predicts the pose and remembers the
 * command twice: in the history that reconciliation checks, and in the newest-first list that each
 * frame's batch repeats.
 */
#include "session/prediction.h"

#include <cmath>
#include <optional>

#include "protocol/input_batch.h"

namespace ilvo {

void predict_local_player(ClientState& state, const InputCommand& command, const CollisionWorld& world) {
    OwnPlayer& own = state.own;
    // Without a valid pose there is nothing to step from, and the sequence does not advance
    // either.
    if (!own.pose_valid) return;
    // Incremented first, so the first command is 1 and a sequence of 0 means none yet, which
    // flush_network tests.
    ++own.sequence;
    own.previous = own.current;
    own.current = step_movement(own.current, command, world);
    own.history.push(InputRecord{own.sequence, command, own.current});
    // Newest first; the oldest is cut once the list exceeds the batch size.
    own.unsent.insert(own.unsent.begin(), command);
    if (own.unsent.size() > INPUT_BATCH_SENT_COMMANDS) own.unsent.resize(INPUT_BATCH_SENT_COMMANDS);
}

void flush_network(ClientState& state) {
    if (state.connection->is_connected() && state.own.sequence != 0) {
        const std::int32_t acked = state.snapshots.last_accepted_tick.value_or(NO_SNAPSHOT_TICK);
        const Message batch = encode_client_input(acked, state.own.sequence, state.own.unsent);
        state.connection->send(NetChannel::Unreliable, batch);
    }
    // Runs even while not connected or before any command exists.
    state.connection->send_packets();
}

void reconcile_own_player(ClientState& state, std::uint32_t acked_sequence, const MoveState& server_pose,
                          const CollisionWorld& world) {
    OwnPlayer& own = state.own;
    InputHistory& history = own.history;

    std::optional<MoveState> predicted;
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i].sequence == acked_sequence) {
            predicted = history[i].pose;
            break;
        }
    }
    while (!history.empty() && history.front().sequence <= acked_sequence) history.pop_front();
    // Exact equality: the shared movement step gives the server's bits.
    if (predicted && *predicted == server_pose) return;
    // A command the client never predicted, or has dropped already, proves nothing.
    if (predicted) ++own.mispredictions;

    MoveState pose = server_pose;
    // The replay also rewrites the stored poses, so later acknowledgements are compared with the
    // corrected predictions.
    for (std::size_t i = 0; i < history.size(); ++i) {
        pose = step_movement(pose, history[i].command, world);
        history[i].pose = pose;
    }

    // Shifting previous by the same delta keeps the previous-to-current step. Subtracting delta
    // from the correction leaves current plus correction where it was, so a small correction shows
    // no jump.
    const Vec3 delta{pose.x - own.current.x, pose.y - own.current.y, pose.z - own.current.z};
    own.current = pose;
    own.previous.x += delta.x;
    own.previous.y += delta.y;
    own.previous.z += delta.z;
    if (std::sqrt(dot(delta, delta)) < CORRECTION_SNAP_DISTANCE) {
        own.correction = own.correction - delta;
    } else {
        // At 2 m or more the offset is dropped and the pose jumps.
        own.correction = Vec3{};
    }
}

void fade_correction(OwnPlayer& own, float dt) {
    // Example: dt = 1/60 s gives exp(-1/6), about 0.85. After 0.1 s in total, about 37% of the
    // offset remains.
    const float factor = std::exp(-dt / CORRECTION_FADE_SECONDS);
    own.correction = own.correction * factor;
}

}  // namespace ilvo
