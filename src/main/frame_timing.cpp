/*
 * Fixed-step timing for the frame loop. Each pass, add_frame_time feeds the accumulator, take_step
 * is called in a loop to drain whole steps, and blend_factor reads the remainder so blend_eye can
 * place the camera between poses.
 */
#include "main/frame_timing.h"

#include <algorithm>
#include <chrono>

namespace ilvo {

float add_frame_time(StepAccumulator& steps, double now, double previous) {
    const float dt = static_cast<float>(std::min(now - previous, MAX_FRAME_TIME));
    // With both caps, a 2 s stall adds only 0.1 s, and owed never exceeds 0.25 s.
    steps.owed = std::min(steps.owed + dt, MAX_ACCUMULATED_TIME);
    return dt;
}

Duration network_step(double now, double previous) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(now - previous));
}

bool take_step(StepAccumulator& steps) {
    if (steps.owed < SIM_STEP) return false;
    steps.owed -= SIM_STEP;
    return true;
}

// Once take_step has drained the accumulator, owed is under one step, so the factor lies in [0,
// 1). For example, 0.01 s owed gives 0.6.
float blend_factor(const StepAccumulator& steps) { return steps.owed / SIM_STEP; }

Vec3 blend_eye(const MoveState& previous, const MoveState& current, float a) {
    const float b = 1.0f - a;
    return {previous.x * b + current.x * a, previous.y * b + current.y * a, previous.z * b + current.z * a};
}

std::optional<double> count_frame(TitleClock& clock, double now) {
    clock.frames += 1;
    const double elapsed = now - clock.last_refresh;
    if (elapsed < TITLE_INTERVAL) return std::nullopt;
    // The rate divides by the actual elapsed span, not by one second: 75 frames over 1.25 s give
    // 60.
    clock.frame_rate = static_cast<double>(clock.frames) / elapsed;
    clock.frames = 0;
    clock.last_refresh = now;
    return clock.frame_rate;
}

}  // namespace ilvo
