#pragma once
// Per-character animation state fed with the character's motion every
// frame, and the pose it yields: idle, walk and run clips blended, the feet
// kept on the calves, the skinning palette appended to the frame's list.

#include "characters/character_model.h"
#include "scene/geometry.h"

#include <vector>

namespace ilvo {

// All zero is a valid new state.
struct LocomotionState {
    float phase = 0.0f;       // in the walk/run cycle, 0 <= phase < 1
    float idle_clock = 0.0f;  // seconds fed to the idle clip
    float facing = 0.0f;      // yaw the model faces (0 looks along -Z), not wrapped
    float direction = 0.0f;   // +1 forwards, -1 backwards
    float moving_weight = 0.0f;
    float run_weight = 0.0f;
    bool initialised = false;
};

// x wrapped into (-pi, pi].
float wrap_angle(float x);

// One frame: velocity in m/s (its vertical part ignored), heading the yaw
// the character looks at, dt in seconds.
void locomotion_update(const CharacterModel& model, LocomotionState& state, Vec3 velocity, float heading, float dt);

// Appends one skinning matrix per joint of the model, in joint order.
void evaluate_pose(const CharacterModel& model, const LocomotionState& state, std::vector<Mat4>& joints);

// world(i) x inverse bind matrix(i) for each joint i, appended.
void compute_skin_matrices(const Skeleton& skeleton, const std::vector<Mat4>& world, std::vector<Mat4>& joints);

}  // namespace ilvo
