// The client session fed what a hostile server could send: the input is
// split into messages, each a channel byte (even: the reliable channel, odd:
// a snapshot), a 16-bit little-endian length and that many bytes. Between
// messages the player takes a predicted step and the interpolation runs, so
// reconciliation and sampling see what the messages left. Besides memory
// safety: the session's lists keep their bounds.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "main/session/client_state.h"
#include "main/session/interpolation.h"
#include "main/session/message_handling.h"
#include "main/session/prediction.h"
#include "protocol/input_batch.h"
#include "scene/layout.h"

namespace {

// The session's connection: up, silent, and dropping what is sent.
class SilentConnection final : public ilvo::ClientConnection {
public:
    ilvo::Status update(ilvo::Duration) override { return {}; }
    bool is_connected() const override { return true; }
    std::optional<ilvo::DisconnectReason> disconnect_reason() const override { return std::nullopt; }
    std::optional<ilvo::Message> receive(ilvo::NetChannel) override { return std::nullopt; }
    void send(ilvo::NetChannel, std::span<const std::uint8_t>) override {}
    void send_packets() override {}
    void disconnect() override {}
    ilvo::ConnectionStats stats() const override { return {}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ilvo::CollisionWorld empty_world = ilvo::build_collision_world(ilvo::SceneLayout{});
    ilvo::CollisionWorld world = empty_world;
    ilvo::Duration now{};
    ilvo::ClientState state(std::make_unique<SilentConnection>(), "fuzz", ilvo::SigningKey(ilvo::Ed25519Seed{}),
                            [&now] { return now; });
    std::size_t at = 0;
    while (at + 3 <= size) {
        const bool snapshot = (data[at] & 1) != 0;
        const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        const ilvo::Bytes message(data + at + 3, length);
        at += 3 + length;

        if (snapshot) {
            ilvo::handle_snapshot(state, message, world);
        } else {
            ilvo::handle_server_message(state, message, world);
        }
        now += std::chrono::milliseconds(16);
        ilvo::predict_local_player(state, ilvo::InputCommand{ilvo::BUTTON_FORWARD, 0, 0}, world);
        ilvo::update_interpolation(state, 0.016f);

        if (state.notices.size() > ilvo::MAX_NOTICES) __builtin_trap();
        if (state.own.unsent.size() > ilvo::INPUT_BATCH_SENT_COMMANDS) __builtin_trap();
        if (state.own.history.size() > ilvo::INPUT_HISTORY_LENGTH) __builtin_trap();
        if (state.snapshots.baselines.size() > ilvo::SNAPSHOT_HISTORY_LENGTH) __builtin_trap();
        for (const auto& [slot, player] : state.remote_players) {
            if (player.samples.size() > ilvo::MAX_POSE_SAMPLES) __builtin_trap();
        }
    }
    return 0;
}
