// The client session fed what a hostile server could send: the input is
// split into messages, each a channel byte, a 16-bit little-endian length
// and that many bytes. The channel byte's lowest bit picks the channel (0:
// the reliable channel, 1: a snapshot); its other bits set the player's
// panels and build mode for that message. Between messages the player takes
// a predicted step and the interpolation runs, so reconciliation and
// sampling see what the messages left; then, as in a frame, the targeting
// and the build preview run from the player's eye and the user interface is
// laid out over the session, which read whatever indexes the messages left
// in it. Besides memory safety: the session's lists keep their bounds, and
// the own pose, its predicted records and the ground items stay numbers
// whatever the server sent (the seeds in fuzz/corpus/client_session send
// poses and positions of NaN and infinity).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/console.h"
#include "hud/draw_ui.h"
#include "main/targeting.h"
#include "protocol/input_batch.h"
#include "scene/layout.h"
#include "session/client_state.h"
#include "session/interpolation.h"
#include "session/message_handling.h"
#include "session/prediction.h"
#include "ui/glyph_atlas.h"
#include "ui/ui_batch.h"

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

// Every glyph of the set at every size with a whole advance: the layout runs
// without a font file.
ilvo::GlyphAtlas fixed_atlas() {
    ilvo::GlyphAtlas atlas;
    atlas.ascent = {12.0f, 16.0f, 23.0f};
    for (const char32_t c : ilvo::atlas_glyph_set()) {
        for (std::uint32_t size = 0; size < 3; ++size) {
            atlas.glyphs[{c, size}] = ilvo::GlyphInfo{0.5f, 0.5f, 0.55f, 0.55f, 4.0f, 4.0f, 0.0f, -4.0f, 8.0f};
        }
    }
    return atlas;
}

// The first piece the session knows, for the chest and kiln views.
std::uint32_t first_piece_id(const ilvo::ClientState& state) {
    for (const auto& [plot, pieces] : state.plot_pieces) {
        if (!pieces.empty()) return pieces.begin()->first;
    }
    return 0;
}

// The panels and build mode the channel byte asks for; the rest of the
// interface's state carries over from the last message, as between frames.
void set_panels(ilvo::UiState& ui, std::uint8_t bits, const ilvo::ClientState& state) {
    ui.build_mode = (bits & 0x02) != 0;
    ui.inventory_open = (bits & 0x04) != 0;
    ui.work_open = (bits & 0x08) != 0;
    ui.skills_open = (bits & 0x10) != 0;
    ui.chest_view = (bits & 0x20) != 0 ? std::optional(first_piece_id(state)) : std::nullopt;
    ui.kiln_view = (bits & 0x40) != 0 ? std::optional(first_piece_id(state)) : std::nullopt;
    ui.selected_piece = (bits & 0x80) != 0 ? 1 : 0;
}

// Where the session keeps a place it was sent: every coordinate a number.
bool places_are_numbers(const ilvo::ClientState& state) {
    const ilvo::OwnPlayer& own = state.own;
    if (own.pose_valid && !ilvo::is_finite(own.current)) return false;
    for (std::size_t i = 0; i < own.history.size(); ++i) {
        if (!ilvo::is_finite(own.history[i].pose)) return false;
    }
    for (const auto& [id, item] : state.ground_items) {
        if (!std::isfinite(item.x) || !std::isfinite(item.y) || !std::isfinite(item.z)) return false;
    }
    return true;
}

// A frame's targeting, build preview and layout, looking ahead and down
// from the player's eye with the cursor in the middle of the window.
void lay_out_frame(ilvo::UiState& ui, const ilvo::ClientState& state) {
    static const ilvo::SceneLayout no_scene;
    static const ilvo::GlyphAtlas atlas = fixed_atlas();
    constexpr float WIDTH = 1920.0f;
    constexpr float HEIGHT = 1080.0f;
    const ilvo::Vec3 eye{state.own.current.x, state.own.current.y, state.own.current.z};
    ilvo::update_targeting(ui, no_scene, state, eye, ilvo::Vec3{0.0f, -0.6f, -0.8f});
    ilvo::InputSnapshot input;
    input.window_width = static_cast<int>(WIDTH);
    input.window_height = static_cast<int>(HEIGHT);
    input.cursor_x = WIDTH / 2.0f;
    input.cursor_y = HEIGHT / 2.0f;
    ilvo::UiBatch batch;
    ilvo::draw_ui(ui, batch, atlas, state, input, eye, WIDTH, HEIGHT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ilvo::CollisionWorld empty_world = ilvo::build_collision_world(ilvo::SceneLayout{});
    const ilvo::ConsoleCapture quiet;  // the login and refusal lines
    ilvo::CollisionWorld world = empty_world;
    ilvo::Duration now{};
    ilvo::ClientState state(std::make_unique<SilentConnection>(), "fuzz", ilvo::SigningKey(ilvo::Ed25519Seed{}),
                            [&now] { return now; });
    ilvo::UiState ui;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t channel = data[at];
        const bool snapshot = (channel & 1) != 0;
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
        set_panels(ui, channel, state);
        lay_out_frame(ui, state);

        if (!places_are_numbers(state)) __builtin_trap();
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
