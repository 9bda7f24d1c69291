#pragma once
// A client session driven without a window, the way the frame loop drives
// it: for tests of the session itself and of the server, over the in-memory
// fake network, a lossy link or ENet on loopback.
//
//   FakeServer server(4);
//   TestSession ana(std::make_unique<FakeClient>(server, 1, "ana"), "ana", key_of(1));
//   ana.frame();                    // hello, then LoginRequest on the next frame
//   ... tick the server ...
//   ana.run_until([&] { return ana.state().phase == SessionPhase::InGame; }, 60, tick_server);
//   ana.frame(walk_forward());      // one predicted step, its batch sent
//   ana.received(ServerMsg::Notice) // every Notice so far, raw
//
// Every reliable message the session takes is kept raw, in arrival order;
// snapshots are counted.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "net/connections.h"
#include "protocol/ed25519.h"
#include "protocol/tags.h"
#include "scene/layout.h"
#include "session/client_state.h"
#include "session/interpolation.h"
#include "session/message_handling.h"
#include "session/prediction.h"
#include "sim/collision.h"

#include "manual_clock.h"

namespace ilvo::test {

// One fixed step of the game: the frame of a client running at 60 Hz.
inline constexpr Duration FRAME = std::chrono::nanoseconds(16'666'667);

// A key that differs per number, for the players of a test.
inline SigningKey key_of(std::uint8_t number) {
    Ed25519Seed seed{};
    seed.fill(number);
    return SigningKey(seed);
}

inline InputCommand walk_forward(std::uint16_t yaw = 0) { return InputCommand{BUTTON_FORWARD, yaw, 0}; }

// The session's connection, keeping a copy of what the session reads.
class RecordingConnection final : public ClientConnection {
public:
    explicit RecordingConnection(std::unique_ptr<ClientConnection> inner) : inner_(std::move(inner)) {}

    Status update(Duration step) override { return inner_->update(step); }
    bool is_connected() const override { return inner_->is_connected(); }
    std::optional<DisconnectReason> disconnect_reason() const override { return inner_->disconnect_reason(); }
    std::optional<Message> receive(NetChannel channel) override {
        std::optional<Message> message = inner_->receive(channel);
        if (message && channel == NetChannel::Reliable) reliable_.push_back(*message);
        if (message && channel == NetChannel::Unreliable) ++unreliable_count_;
        return message;
    }
    void send(NetChannel channel, std::span<const std::uint8_t> message) override { inner_->send(channel, message); }
    void send_packets() override { inner_->send_packets(); }
    void disconnect() override { inner_->disconnect(); }
    ConnectionStats stats() const override { return inner_->stats(); }

    const std::vector<Message>& reliable() const { return reliable_; }
    std::size_t unreliable_count() const { return unreliable_count_; }

private:
    std::unique_ptr<ClientConnection> inner_;
    std::vector<Message> reliable_;
    std::size_t unreliable_count_ = 0;
};

class TestSession {
public:
    // The session's clock moves by each frame's time (ClockKind::Manual), or
    // is the steady clock (ClockKind::Steady) for a server that runs in real
    // time on its own thread. `world` must be built like the server's for
    // prediction to agree with it; the default is open flat ground.
    enum class ClockKind { Manual, Steady };

    TestSession(std::unique_ptr<ClientConnection> connection, std::string name, const SigningKey& key,
                CollisionWorld world = build_collision_world(SceneLayout{}), ClockKind clock = ClockKind::Manual)
        : recording_(new RecordingConnection(std::move(connection))),
          manual_(clock == ClockKind::Manual),
          state_(std::unique_ptr<ClientConnection>(recording_), std::move(name), key,
                 manual_ ? clock_.function() : steady_session_clock()),
          world_(std::move(world)) {}

    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    ClientState& state() { return state_; }
    const ClientState& state() const { return state_; }
    CollisionWorld& world() { return world_; }
    // The session's clock when it is ClockKind::Manual.
    ManualClock& clock() { return clock_; }

    // One pass of the frame loop: the network, one predicted step per
    // command, the batch, the interpolation. Stops at an error of the network.
    Status frame(std::span<const InputCommand> steps, Duration frame_time = FRAME) {
        if (manual_) clock_.advance(frame_time);
        if (state_.phase != SessionPhase::Refused) {
            if (Status updated = update_network(state_, frame_time, world_); !updated) return updated;
        }
        for (const InputCommand& command : steps) predict_local_player(state_, command, world_);
        if (state_.phase != SessionPhase::Refused) flush_network(state_);
        update_interpolation(state_, std::chrono::duration<float>(frame_time).count());
        return {};
    }
    Status frame(const InputCommand& step) { return frame(std::span<const InputCommand>(&step, 1)); }
    Status frame() { return frame(std::span<const InputCommand>()); }

    // Runs `between` (a server tick, a short wait) and a frame until `done`
    // holds; false when it still does not after `max_frames` frames, or a
    // frame fails.
    template <class Done, class Between>
    bool run_until(Done&& done, int max_frames, Between&& between) {
        for (int frame_count = 0; !done(); ++frame_count) {
            if (frame_count == max_frames) return false;
            between();
            if (!frame()) return false;
        }
        return true;
    }

    // The reliable messages taken so far, raw, in arrival order.
    const std::vector<Message>& received() const { return recording_->reliable(); }
    std::vector<Message> received(ServerMsg tag) const {
        std::vector<Message> found;
        for (const Message& message : recording_->reliable()) {
            if (!message.empty() && message[0] == tag_byte(tag)) found.push_back(message);
        }
        return found;
    }
    std::size_t snapshots_received() const { return recording_->unreliable_count(); }

private:
    ManualClock clock_;
    RecordingConnection* recording_;  // owned by the state
    bool manual_;
    ClientState state_;
    CollisionWorld world_;
};

}  // namespace ilvo::test
