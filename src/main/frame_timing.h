#pragma once
// The frame loop's clocks: the simulation runs in fixed 1/60 s steps out of
// an accumulator fed by the measured frame time, the camera blends the last
// two simulated poses by what is left over, and the window title counts
// frames over windows of at least a second.

#include "net/net_settings.h"
#include "scene/geometry.h"
#include "sim/movement.h"

#include <optional>

namespace ilvo {

constexpr float SIM_STEP = 1.0f / 60.0f;
// A longer frame counts as this long ...
constexpr double MAX_FRAME_TIME = 0.1;
// ... and at most this much simulation is carried over, so a stall runs at
// most 15 steps in one pass and the rest of the time is dropped.
constexpr float MAX_ACCUMULATED_TIME = 0.25f;
constexpr double TITLE_INTERVAL = 1.0;

struct StepAccumulator {
    float owed = 0.0f;  // seconds of simulation not yet stepped
};

// The pass's frame time in seconds, capped, added to the accumulator (itself capped).
float add_frame_time(StepAccumulator& steps, double now, double previous);

// The pass's frame time uncapped, for the connection layer: its deadlines and
// its statistics windows are spans of real time, which the capped frame time
// is not at a few frames per second.
Duration network_step(double now, double previous);

// True, and one step taken off, while at least a step is owed.
bool take_step(StepAccumulator& steps);

// How far the camera is between the previous and the current pose.
float blend_factor(const StepAccumulator& steps);

// previous x (1 - a) + current x a for x, eye height and z.
Vec3 blend_eye(const MoveState& previous, const MoveState& current, float a);

struct TitleClock {
    double last_refresh = 0.0;
    unsigned frames = 0;  // since the last refresh
    double frame_rate = 0.0;
};

// Counts a finished frame; once a second has passed since the last refresh,
// returns the new frame rate (and the title is due).
std::optional<double> count_frame(TitleClock& clock, double now);

}  // namespace ilvo
