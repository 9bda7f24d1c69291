/*
 * Places remote players in time. Each accepted snapshot refines the estimated clock offset, jitter
 * and delay, and adds a pose sample for each changed player. Each frame, the render time moves
 * toward local time plus offset minus delay, and every remote player is sampled there with a
 * smoothed velocity.
 */
#include "session/interpolation.h"

#include <algorithm>
#include <cmath>

#include "session/prediction.h"

namespace ilvo {
namespace {

constexpr double SERVER_TICKS_PER_SECOND = 60.0;
// The offset creeps down by this much per snapshot, so that it can follow a
// server clock that runs slower than ours.
constexpr double OFFSET_CREEP_SECONDS = 0.0003;
constexpr double JITTER_DECAY = 0.95;
constexpr double JITTER_GAIN = 0.05;
constexpr double DELAY_SNAPSHOT_INTERVALS = 1.5;
constexpr double DELAY_MARGIN_SECONDS = 0.008;
// The share of the way to its target the delay moves per snapshot.
constexpr double DELAY_SLEW = 0.05;
// The velocity follows the measured one at this rate per second.
constexpr float VELOCITY_RATE = 10.0f;

// A negative tick is read as its unsigned value, so it maps to a late time rather than a negative
// one; tick 120 is 2.0 s.
double server_seconds(std::int32_t tick) {
    return static_cast<double>(static_cast<std::uint32_t>(tick)) / SERVER_TICKS_PER_SECOND;
}

RemotePlayer new_remote_player(const ClientState& state, std::uint16_t slot, const EntityState& entity) {
    RemotePlayer player;
    player.slot = slot;
    if (auto info = state.player_infos.find(slot); info != state.player_infos.end()) {
        player.appearance = info->second.appearance;
    }
    player.pose = decode_sample(pose_sample(0.0, entity));
    return player;
}

void follow_velocity(RemotePlayer& player, const RemotePose& pose, float dt) {
    const Vec3 measured{(pose.x - player.pose.x) / dt, 0.0f, (pose.z - player.pose.z) / dt};
    // A step too fast for a player (2 m in 1/60 s is 120 m/s, against 12) counts as a jump, and
    // the velocity is pulled toward zero instead.
    const bool jumped = std::sqrt(measured.x * measured.x + measured.z * measured.z) > MAX_REMOTE_SPEED;
    const Vec3 goal = jumped ? Vec3{} : measured;
    // At 60 fps the weight is 10/60, about 0.17, so a sixth of the gap closes per frame; long
    // frames are capped at the whole gap.
    const float weight = std::min(VELOCITY_RATE * dt, 1.0f);
    player.velocity = player.velocity + (goal - player.velocity) * weight;
}

void advance_render_clock(InterpolationClock& clock, double now, double dt) {
    const double target = now + clock.offset - clock.delay;
    // Within 0.25 s of the target, the render time advances by dt plus a share of the gap (2·dt,
    // capped at 1). Farther off, or the first time, it jumps.
    if (clock.render_valid && std::fabs(target - clock.render_time) < RENDER_SNAP_SECONDS) {
        const double gap = target - clock.render_time;
        clock.render_time = clock.render_time + dt + std::min(2.0 * dt, 1.0) * gap;
    } else {
        clock.render_time = target;
    }
    clock.render_valid = true;
}

void sample_player(RemotePlayer& player, double render_time, float dt) {
    while (player.samples.size() > 2 && render_time >= player.samples[1].time) player.samples.pop_front();
    const std::optional<RemotePose> pose = sample_remote_pose(player.samples, render_time);
    if (!pose) return;
    if (player.has_pose && dt > 0.0f) follow_velocity(player, *pose, dt);
    player.pose = *pose;
    player.has_pose = true;
}

}  // namespace

void update_interpolation_clock(ClientState& state, std::int32_t tick) {
    InterpolationClock& clock = state.interpolation;
    const double sample = server_seconds(tick) - local_seconds(state);
    if (clock.initialised) {
        // With offset 5.000, a sample of 4.990 gives 4.9997, while a sample of 5.002 sets the
        // offset to 5.002.
        clock.offset = std::max(clock.offset - OFFSET_CREEP_SECONDS, sample);
        clock.jitter = clock.jitter * JITTER_DECAY;
    } else {
        clock.offset = sample;
        clock.jitter = 0.0;
    }
    // The offset minus the sample is how late this snapshot came; 5% of that feeds the decayed
    // jitter.
    clock.jitter = clock.jitter + JITTER_GAIN * (clock.offset - sample);
    const double rate = static_cast<double>(state.own.snapshot_rate);
    // At 30 snapshots a second with no jitter: 1.5/30 + 0.008 = 0.058 s, inside the clamp.
    const double target = std::clamp(2.0 * clock.jitter + DELAY_SNAPSHOT_INTERVALS / rate + DELAY_MARGIN_SECONDS,
                                     DELAY_MIN_SECONDS, DELAY_MAX_SECONDS);
    const double delay = clock.initialised ? clock.delay : INITIAL_INTERPOLATION_DELAY;
    // The delay moves 5% toward its target per snapshot: 0.1 + 0.05·(0.058 − 0.1) = 0.0979.
    clock.delay = delay + DELAY_SLEW * (target - delay);
    clock.initialised = true;
}

void apply_entity_changes(ClientState& state, std::span<const EntityChange> changes, std::int32_t tick) {
    for (const EntityChange& change : changes) {
        // The own player is predicted, not interpolated; before Welcome the slot is empty, so
        // nothing is skipped.
        if (state.own.slot == change.slot) continue;
        if (!change.state.is_present()) {
            state.remote_players.erase(change.slot);
            continue;
        }
        auto found = state.remote_players.find(change.slot);
        if (found == state.remote_players.end()) {
            found =
                state.remote_players.emplace(change.slot, new_remote_player(state, change.slot, change.state)).first;
        }
        std::deque<PoseSample>& samples = found->second.samples;
        samples.push_back(pose_sample(server_seconds(tick), change.state));
        while (samples.size() > MAX_POSE_SAMPLES) samples.pop_front();
    }
}

void update_interpolation(ClientState& state, float dt) {
    fade_correction(state.own, dt);
    InterpolationClock& clock = state.interpolation;
    if (!clock.initialised) return;
    advance_render_clock(clock, local_seconds(state), dt);
    for (auto& [slot, player] : state.remote_players) sample_player(player, clock.render_time, dt);
}

}  // namespace ilvo
