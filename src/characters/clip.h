#pragma once
// Animation clips: the first animation of a clip file, retargeted by joint
// name onto a character's skeleton and resampled at 30 frames per second
// into local joint poses; at run time a clip is only looked up and blended.

#include "characters/joint_math.h"
#include "characters/skeleton.h"
#include "common/result.h"

#include <tiny_gltf.h>

#include <optional>
#include <string>
#include <vector>

namespace ilvo {

// Relative to the parent joint, or for a root joint to its root parent matrix.
struct JointPose {
    Vec3 translation;
    Quat rotation;
};

using Pose = std::vector<JointPose>;

// The longest loop a clip may last: the game's idle, walk and run loops
// last seconds, and a minute is already 1800 frames per joint. A clip whose
// keys claim more (a damaged or hostile file) fails instead of asking for
// memory without bound.
constexpr float MAX_CLIP_SECONDS = 60.0f;

struct AnimationClip {
    std::vector<Pose> frames;      // at least 2, one pose per joint of the target skeleton
    float duration = 0.0f;         // seconds, one loop
    float reference_speed = 0.0f;  // m/s at which the clip plays at its natural rate
};

enum class Interpolation { step, linear, cubic_spline };

// One animated path of one joint. Values hold 3 (translation) or 4
// (rotation) floats per key, three times that for a cubic spline: in-tangent,
// value, out-tangent.
struct Channel {
    std::vector<float> times;
    std::vector<float> values;
    Interpolation interpolation = Interpolation::linear;
};

Vec3 sample_keyframes(const Channel& channel, float time);
Quat sample_rotation_keyframes(const Channel& channel, float time);

// For each target joint, the first clip joint of exactly the same name.
std::vector<std::optional<std::size_t>> match_joints_by_name(const std::vector<std::string>& target,
                                                             const std::vector<std::string>& clip);

// Global rotation of every joint, from one local rotation per joint.
std::vector<Quat> rest_global_rotations(const Skeleton& skeleton, const std::vector<Quat>& locals);

// Fails without a skin, without an animation, with a duration not above 0
// or above MAX_CLIP_SECONDS, and with a channel of a joint whose keys cannot be read or whose values do
// not fit its key count.
Result<AnimationClip> import_clip(const tinygltf::Model& doc, const Skeleton& target, float reference_speed);

// The looping pose at time t (any sign), blended between neighbouring frames.
void sample_clip(const AnimationClip& clip, float t, Pose& out);

}  // namespace ilvo
