/*
 * Turns a character's motion into per-frame clip weights and then into a skinning palette.
 * locomotion_update smooths moving and run weights toward targets from the horizontal speed,
 * advances one phase shared by walk and run, the idle clock, and turns the facing toward the
 * heading or the direction of travel. evaluate_pose samples walk and run at that phase, blends
 * them, blends the result over idle, builds world matrices parent-first, re-anchors each foot to
 * its calf, recomputes the joints below the feet, and appends the skinning matrices.
 */
#include "characters/locomotion.h"

#include "renderer/matrices.h"
#include "scene/instancing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ilvo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.0f * PI;

// Poses must be the same size; a is overwritten with the blend, w = 0 keeping a and w = 1 taking
// b.
void blend(Pose& a, const Pose& b, float w) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i].translation = a[i].translation * (1.0f - w) + b[i].translation * w;
        a[i].rotation = quat_nlerp(a[i].rotation, b[i].rotation, w);
    }
}

Mat4 local_matrix(const Skeleton& skeleton, const Pose& pose, std::size_t joint) {
    return mat4_from_trs(pose[joint].translation, pose[joint].rotation, skeleton.rest_scales[joint]);
}

// The parent's entry in world must already hold its final matrix for this pass.
Mat4 world_of(const Skeleton& skeleton, const Pose& pose, const std::vector<Mat4>& world, std::size_t joint) {
    const std::int32_t parent = skeleton.parents[joint];
    const Mat4& above = parent >= 0 ? world[static_cast<std::size_t>(parent)] : skeleton.root_parent_matrices[joint];
    return mat4_mul(above, local_matrix(skeleton, pose, joint));
}

}  // namespace

float wrap_angle(float x) {
    float r = std::fmod(x, TWO_PI);
    if (r < 0.0f) r += TWO_PI;
    if (r > PI) r -= TWO_PI;
    return r;
}

void locomotion_update(const CharacterModel& model, LocomotionState& state, Vec3 velocity, float heading, float dt) {
    if (!state.initialised) {
        state.facing = heading;
        state.direction = 1.0f;
        // Starting heading offsets the idle clip, three seconds per radian.
        state.idle_clock = std::fabs(heading) * 3.0f;
        state.initialised = true;
    }
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // Exponential approach; the factor is capped at 1 so a long frame snaps to the target instead
    // of overshooting. Example: dt = 1/60 gives about 0.133.
    const float rate_of_blend = std::min(8.0f * dt, 1.0f);

    // Smoothstep from 0.2 to 1.0 m/s. Example: 0.6 m/s gives x = 0.5 and a target of 0.5.
    const float x = std::clamp((speed - 0.2f) / 0.8f, 0.0f, 1.0f);
    const float moving_target = x * x * (3.0f - 2.0f * x);
    state.moving_weight += (moving_target - state.moving_weight) * rate_of_blend;

    const float walk_speed = model.walk.reference_speed;
    const float run_speed = model.run.reference_speed;
    // Example: walk 1.5 m/s and run 4 m/s at 2.75 m/s give a run target of 0.5.
    const float run_target = std::clamp((speed - walk_speed) / (run_speed - walk_speed), 0.0f, 1.0f);
    state.run_weight += (run_target - state.run_weight) * rate_of_blend;

    const float reference = walk_speed + (run_speed - walk_speed) * state.run_weight;
    const float q = speed / reference;
    // Above the blended reference speed playback grows slower than speed (q = 2 gives about 1.52);
    // below it, it slows with speed but never under half rate.
    const float playback = q > 1.0f ? std::pow(q, 0.6f) : std::max(q, 0.5f);
    if (state.moving_weight > 0.01f) {
        const float cycle = model.walk.duration + (model.run.duration - model.walk.duration) * state.run_weight;
        // The phase advances as a fraction of the blended cycle length, backwards when direction
        // is -1, and freezes while the character is almost still.
        float phase = std::fmod(state.phase + playback * state.direction * dt / cycle, 1.0f);
        if (phase < 0.0f) phase += 1.0f;
        state.phase = phase;
    }
    state.idle_clock += dt;

    float target = heading;
    if (speed > 0.5f) {
        // atan2(x, -z) puts yaw 0 along -Z, matching facing. Travel more than 1.9 rad away from
        // the heading is shown as walking backwards, facing opposite to the motion.
        const float motion = std::atan2(velocity.x, -velocity.z);
        if (std::fabs(wrap_angle(motion - heading)) > 1.9f) {
            state.direction = -1.0f;
            target = motion + PI;
        } else {
            state.direction = 1.0f;
            target = motion;
        }
    }
    // The turn always takes the short way via wrap_angle; facing itself is left unwrapped.
    state.facing += std::min(10.0f * dt, 1.0f) * wrap_angle(target - state.facing);
}

// Appends to joints without clearing it, so several characters share one list.
void compute_skin_matrices(const Skeleton& skeleton, const std::vector<Mat4>& world, std::vector<Mat4>& joints) {
    for (std::size_t i = 0; i < skeleton.joint_count(); ++i) {
        joints.push_back(mat4_mul(world[i], skeleton.inverse_bind_matrices[i]));
    }
}

void evaluate_pose(const CharacterModel& model, const LocomotionState& state, std::vector<Mat4>& joints) {
    const Skeleton& skeleton = model.skeleton;
    Pose walk;
    Pose run;
    Pose idle;
    sample_clip(model.walk, state.phase * model.walk.duration, walk);
    sample_clip(model.run, state.phase * model.run.duration, run);
    // Walk and run are sampled at the same phase so their strides line up before blending.
    if (state.run_weight > 0.0f) blend(walk, run, state.run_weight);
    sample_clip(model.idle, state.idle_clock, idle);
    if (state.moving_weight > 0.0f) blend(idle, walk, state.moving_weight);
    const Pose& pose = idle;

    std::vector<Mat4> world(skeleton.joint_count(), IDENTITY_MAT4);
    for (const std::uint32_t joint : skeleton.order) world[joint] = world_of(skeleton, pose, world, joint);

    // After the first pass each foot keeps its rotation and scale but is moved to a fixed offset
    // from its calf; the joints below the feet are then rebuilt from the moved foot, which needs
    // foot_descendants in parent-first order.
    for (const FootLink& link : skeleton.foot_links) {
        const Trs foot = decompose(world[link.foot]);
        world[link.foot] = mat4_from_trs(transform_point(world[link.calf], link.offset), foot.rotation, foot.scale);
    }
    for (const std::uint32_t joint : skeleton.foot_descendants) world[joint] = world_of(skeleton, pose, world, joint);

    compute_skin_matrices(skeleton, world, joints);
}

}  // namespace ilvo
