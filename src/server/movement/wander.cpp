/*
 * Moves a bot one tick towards a waypoint on the street grid. Each waypoint comes from five LCG
 * draws, and the generator state is carried in WanderState. Each tick, the step checks for
 * arrival, runs the stuck test every STUCK_TEST_TICKS, turns the yaw a bounded amount towards the
 * waypoint, and emits a forward command, sprinting if the waypoint said so. The body's actual
 * movement is left to the caller, which passes the command to step_movement.
 */
#include "server/movement/wander.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "protocol/input_batch.h"
#include "scene/random.h"

namespace ilvo {
namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float PI = std::numbers::pi_v<float>;

// Horizontal distance in metres at which a waypoint counts as reached.
constexpr float ARRIVED_DISTANCE = 1.5f;
constexpr std::int32_t STUCK_TEST_TICKS = 90;
// Moving less than this between two stuck tests counts as stuck.
constexpr float STUCK_DISTANCE = 0.6f;
constexpr float MAX_TURN = 0.05f;  // radians per tick

// The street grid: 16 lines 50 m apart from -375 m, walked up to 370 m out.
constexpr float FIRST_STREET = -375.0f;
constexpr float STREET_SPACING = 50.0f;
constexpr float STREET_JITTER = 4.0f;  // metres across, centred on the line
constexpr float WALK_REACH = 370.0f;
constexpr float SPRINT_SHARE = 0.3f;

struct Waypoint {
    std::uint64_t rng;
    Vec3 at;
    bool sprint;
};

// Five draws, one per statement: street line, jitter, place along it,
// orientation, sprint.
Waypoint draw_waypoint(std::uint64_t rng) {
    Lcg stream{rng};
    const float u1 = stream.next_f32();
    const float u2 = stream.next_f32();
    const float u3 = stream.next_f32();
    const float u4 = stream.next_f32();
    const float u5 = stream.next_f32();
    // floor(u1 × 16) is clamped to 15 in case u1 reaches 1. With u1 = 0.5, the line index is 8,
    // giving 8 × 50 − 375 = 25 m, and the jitter shifts it by −2 to 2 m.
    const float line =
        std::min(std::floor(u1 * 16.0f), 15.0f) * STREET_SPACING + FIRST_STREET + (u2 - 0.5f) * STREET_JITTER;
    // Maps u3 in [0, 1] to a place from −370 to 370 m along the street.
    const float along = (u3 * 2.0f - 1.0f) * WALK_REACH;
    // u4 decides whether the street runs along z, with x fixed at the line, or along x.
    const Vec3 at = u4 < 0.5f ? Vec3{line, 0.0f, along} : Vec3{along, 0.0f, line};
    // Returns the stream's state, so the next waypoint continues the same stream.
    return Waypoint{stream.state, at, u5 < SPRINT_SHARE};
}

void take_new_waypoint(WanderState& state) {
    const Waypoint next = draw_waypoint(state.rng);
    state.rng = next.rng;
    state.waypoint = next.at;
    state.sprint = next.sprint;
}

// The turn towards `desired`, the short way round, at most MAX_TURN.
float turn_towards(float yaw, float desired) {
    // The difference is brought into (−π, π]. From yaw 0 to a desired 3.5, it becomes 3.5 − 2π ≈
    // −2.78, which is clamped to −0.05.
    float diff = std::fmod(desired - yaw, TWO_PI);
    if (diff < 0.0f) diff += TWO_PI;
    if (diff > PI) diff -= TWO_PI;
    return std::clamp(diff, -MAX_TURN, MAX_TURN);
}

}  // namespace

WanderState first_wander_state(std::uint16_t slot, const MoveState& spawn) {
    WanderState state;
    // Each slot index below 65536 gives a different product, so different slots start from
    // different seeds.
    state.rng = (static_cast<std::uint64_t>(slot) * 7919u) ^ 0x9e3779b9u;
    take_new_waypoint(state);
    // The first stuck test measures from the spawn point.
    state.check = Vec3{spawn.x, spawn.y, spawn.z};
    return state;
}

std::pair<WanderState, InputCommand> npc_wander_step(const WanderState& state, const MoveState& pose) {
    WanderState next = state;
    const Vec3 here{pose.x, pose.y, pose.z};

    const float to_x = next.waypoint.x - here.x;
    const float to_z = next.waypoint.z - here.z;
    // Arrival ignores height; the new waypoint is aimed at in this same tick.
    if (std::sqrt(to_x * to_x + to_z * to_z) < ARRIVED_DISTANCE) take_new_waypoint(next);

    next.ticks_since_check += 1;
    if (next.ticks_since_check >= STUCK_TEST_TICKS) {
        // Every 90 ticks, a body that moved less than 0.6 m since the last test gets a new
        // waypoint; either way, the test point moves to here.
        if (distance(here, next.check) < STUCK_DISTANCE) take_new_waypoint(next);
        next.ticks_since_check = 0;
        next.check = here;
    }

    // Yaw 0 looks along -Z.
    const float desired = std::atan2(next.waypoint.x - here.x, -(next.waypoint.z - here.z));
    // The yaw is never wrapped; the fmod in turn_towards copes with any accumulated value.
    next.yaw += turn_towards(next.yaw, desired);

    InputCommand command;
    // Bots always walk forward; sprinting holds for the whole waypoint.
    command.buttons = static_cast<std::uint8_t>(next.sprint ? BUTTON_FORWARD | BUTTON_SPRINT : BUTTON_FORWARD);
    command.yaw = quantise_yaw(next.yaw);
    return {next, command};
}

}  // namespace ilvo
