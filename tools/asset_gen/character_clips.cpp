/*
 * Builds looping animation clips for a rig by sampling functions of a loop angle s at 25 evenly
 * spaced keys. ClipMaker holds the rig and the clip under construction. Each rotate or move call
 * adds one channel with a value per key, and take hands the finished clip back. gait_clip drives
 * the walk and run from one set of curves scaled by a Gait, while idle has its own curves.
 */
#include "asset_gen/character_clips.h"

#include <cmath>
#include <functional>

namespace ilvo::assets {
namespace {

// 24 intervals give 25 keys (k from 0 to 24), so a 1.0 s clip has keys at 0, 1/24, and so on up to
// 1.0 s.
constexpr int KEYS_PER_LOOP = 24;

// Rotation by angle about a unit axis.
std::array<float, 4> turn(Vec3 axis, float angle) {
    // Uses the half-angle form, (axis·sin(a/2), cos(a/2)). The axis must be unit length for the
    // result to be a unit quaternion. An angle of 0 gives (0,0,0,1), no turn.
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

constexpr Vec3 X{1.0f, 0.0f, 0.0f};
constexpr Vec3 Y{0.0f, 1.0f, 0.0f};
constexpr Vec3 Z{0.0f, 0.0f, 1.0f};

// Builds a clip whose curves are functions of the loop angle s (0 to 2 pi).
class ClipMaker {
public:
    // The rig is held by reference, so it must outlive the ClipMaker.
    ClipMaker(const CharacterRig& rig, std::string name, float duration) : rig_(rig) {
        clip_.name = std::move(name);
        clip_.duration = duration;
        for (int k = 0; k <= KEYS_PER_LOOP; ++k) {
            clip_.times.push_back(duration * static_cast<float>(k) / static_cast<float>(KEYS_PER_LOOP));
        }
    }

    // The joint turned about the axis by angle(s). Positive turns about X
    // swing a hanging limb backwards.
    void rotate(const char* joint, Vec3 axis, const std::function<float(float)>& angle) {
        ClipChannel channel{joint_index(rig_, joint), true, {}};
        for (int k = 0; k <= KEYS_PER_LOOP; ++k) {
            // Four floats are appended per key, giving 100 values for the 25 keys.
            const std::array<float, 4> q = turn(axis, angle(loop_angle(k)));
            channel.values.insert(channel.values.end(), q.begin(), q.end());
        }
        clip_.channels.push_back(std::move(channel));
    }

    // The joint moved from its rest place by offset(s).
    void move(const char* joint, const std::function<Vec3(float)>& offset) {
        const std::size_t index = joint_index(rig_, joint);
        ClipChannel channel{index, false, {}};
        for (int k = 0; k <= KEYS_PER_LOOP; ++k) {
            // Values are absolute positions, rest plus offset, so a zero offset keeps the rest
            // pose. Three floats per key give 75 values.
            const Vec3 p = rig_.joints[index].local + offset(loop_angle(k));
            channel.values.insert(channel.values.end(), {p.x, p.y, p.z});
        }
        clip_.channels.push_back(std::move(channel));
    }

    // Moves the clip out, so call it once, after every channel has been added.
    ClipKeys take() { return std::move(clip_); }

private:
    // The last key's angle is exactly 2 pi's: the same pose as the first.
    static float loop_angle(int k) {
        // Returning 0 makes the last key's values bit-identical to the first's, rather than only
        // close after float rounding of 2π.
        return k == KEYS_PER_LOOP ? 0.0f : 2.0f * PI * static_cast<float>(k) / static_cast<float>(KEYS_PER_LOOP);
    }

    const CharacterRig& rig_;
    ClipKeys clip_;
};

// A gait: legs and arms swinging in opposition, knees bending in the swing.
struct Gait {
    float thigh_swing;
    float knee_rest;
    float knee_bend;
    float arm_swing;
    float elbow;
    float lean;
    float bob;
};

ClipKeys gait_clip(const CharacterRig& rig, const char* name, float duration, const Gait& g) {
    ClipMaker clip(rig, name, duration);
    // cos(2s) has period π, so the pelvis rises and falls twice per loop, once per step.
    clip.move("pelvis", [&](float s) { return Vec3{0.0f, g.bob * std::cos(2.0f * s), 0.0f}; });
    clip.rotate("spine_01", X, [&](float) { return g.lean; });
    clip.rotate("spine_02", Y, [&](float s) { return 0.08f * std::sin(s); });
    // The opposite signs put the two thighs half a cycle apart.
    clip.rotate("thigh_l", X, [&](float s) { return -g.thigh_swing * std::sin(s); });
    clip.rotate("thigh_r", X, [&](float s) { return g.thigh_swing * std::sin(s); });
    // The bend runs from knee_rest to knee_rest + knee_bend, which for the walk is 0.08 to 0.63.
    // The left and right terms always sum to 2·knee_rest + knee_bend, so when one knee is most
    // bent the other is straightest.
    clip.rotate("calf_l", X, [&](float s) { return g.knee_rest + g.knee_bend * (0.5f + 0.5f * std::sin(s + 1.2f)); });
    clip.rotate("calf_r", X, [&](float s) { return g.knee_rest + g.knee_bend * (0.5f - 0.5f * std::sin(s + 1.2f)); });
    clip.rotate("foot_l", X, [&](float s) { return 0.2f * std::sin(s - 0.5f); });
    clip.rotate("foot_r", X, [&](float s) { return -0.2f * std::sin(s - 0.5f); });
    // The left arm uses +sin while the left thigh uses -sin, so each arm swings against its own
    // leg.
    clip.rotate("upperarm_l", X, [&](float s) { return g.arm_swing * std::sin(s); });
    clip.rotate("upperarm_r", X, [&](float s) { return -g.arm_swing * std::sin(s); });
    // The elbow stays bent between -elbow and -elbow - 0.15, with the two sides in opposite phase.
    clip.rotate("lowerarm_l", X, [&](float s) { return -g.elbow - 0.15f * (0.5f + 0.5f * std::sin(s)); });
    clip.rotate("lowerarm_r", X, [&](float s) { return -g.elbow - 0.15f * (0.5f - 0.5f * std::sin(s)); });
    return clip.take();
}

}  // namespace

ClipKeys idle_clip(const CharacterRig& rig) {
    ClipMaker clip(rig, "idle", 3.0f);
    // The sideways sway completes once per loop, and the vertical bob twice.
    clip.move("pelvis", [](float s) { return Vec3{0.012f * std::sin(s), 0.004f * std::cos(2.0f * s), 0.0f}; });
    clip.rotate("spine_02", X, [](float s) { return 0.03f * std::sin(2.0f * s); });
    clip.rotate("head", Y, [](float s) { return 0.12f * std::sin(s); });
    // Opposite signs about Z mirror the left arm's motion on the right.
    clip.rotate("upperarm_l", Z, [](float s) { return 0.06f + 0.02f * std::sin(2.0f * s); });
    clip.rotate("upperarm_r", Z, [](float s) { return -0.06f - 0.02f * std::sin(2.0f * s); });
    clip.rotate("lowerarm_l", X, [](float) { return -0.12f; });
    clip.rotate("lowerarm_r", X, [](float) { return -0.12f; });
    return clip.take();
}

ClipKeys walk_clip(const CharacterRig& rig) {
    // The values fill Gait in declaration order: thigh_swing, knee_rest, knee_bend, arm_swing,
    // elbow, lean, bob.
    return gait_clip(rig, "walk", 1.0f, {0.42f, 0.08f, 0.55f, 0.30f, 0.20f, 0.03f, 0.022f});
}

ClipKeys run_clip(const CharacterRig& rig) {
    // The run loops in 0.7 s against the walk's 1.0 s, with wider swings, more knee bend, more
    // lean and a bigger bob.
    return gait_clip(rig, "run", 0.7f, {0.75f, 0.35f, 1.10f, 0.60f, 1.30f, 0.18f, 0.045f});
}

}  // namespace ilvo::assets
