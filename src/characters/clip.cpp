/*
 * Reads the first animation of a skinned glTF document and bakes it into evenly spaced frames of
 * local joint poses for a target skeleton. import_clip builds the document's own skeleton, reads
 * each joint's translation and rotation keys through read_times and read_channel, and takes the
 * latest key time as the loop length. For each frame it samples every clip joint, composes global
 * rotations, and carries each name-matched joint's change from its rest rotation onto the target's
 * rest rotation, then turns that back into a rotation local to the target parent. sample_clip
 * later plays the frames in a loop, blending neighbours.
 */
#include "characters/clip.h"

#include "common/numeric.h"
#include "scene/gltf_reader.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ilvo {
namespace {

// The baking rate; frame_count turns a duration into a frame count with it.
constexpr float FRAMES_PER_SECOND = 30.0f;

// Component c of key k: its value, or with a cubic spline its in-tangent
// (part 0), value (part 1) or out-tangent (part 2).
template <std::size_t N>
std::array<float, N> key(const Channel& channel, std::size_t k, std::size_t part) {
    // Worked example: a cubic-spline Vec3 channel has stride 9, so the value of key 2 starts at 2
    // * 9 + 1 * 3 = 21; a linear channel has stride 3 and ignores the part, giving 6.
    const std::size_t stride = channel.interpolation == Interpolation::cubic_spline ? 3 * N : N;
    const std::size_t at = k * stride + (channel.interpolation == Interpolation::cubic_spline ? part * N : 0);
    std::array<float, N> out{};
    for (std::size_t c = 0; c < N; ++c) out[c] = channel.values[at + c];
    return out;
}

// These part numbers follow the in-tangent, value, out-tangent order of a cubic-spline key.
constexpr std::size_t VALUE = 1;
constexpr std::size_t IN_TANGENT = 0;
constexpr std::size_t OUT_TANGENT = 2;

// Where time falls: before the first key, after the last, or in segment k at u.
struct Segment {
    std::size_t k = 0;
    float u = 0.0f;
    bool clamped = false;  // k is the key to take as it is
};

// Needs at least one time, which read_channel ensures. Example: times {0, 1, 3} and time 2 give
// upper_bound at index 2, so k = 1 and u = (2 - 1) / (3 - 1) = 0.5.
Segment find_segment(const std::vector<float>& times, float time) {
    const std::size_t n = times.size();
    if (n == 1 || time <= times.front()) return {0, 0.0f, true};
    if (time >= times.back()) return {n - 1, 0.0f, true};
    const auto after = std::upper_bound(times.begin(), times.end(), time);
    const auto k = static_cast<std::size_t>(after - times.begin()) - 1;
    return {k, (time - times[k]) / (times[k + 1] - times[k]), false};
}

template <std::size_t N>
std::array<float, N> interpolate(const Channel& channel, float time) {
    const Segment s = find_segment(channel.times, time);
    // A step channel holds key k's value over its whole segment, so only the value part is read.
    if (s.clamped || channel.interpolation == Interpolation::step) return key<N>(channel, s.k, VALUE);
    const std::array<float, N> a = key<N>(channel, s.k, VALUE);
    const std::array<float, N> b = key<N>(channel, s.k + 1, VALUE);
    std::array<float, N> out{};
    if (channel.interpolation == Interpolation::linear) {
        for (std::size_t c = 0; c < N; ++c) out[c] = (1.0f - s.u) * a[c] + s.u * b[c];
        return out;
    }
    // Hermite form over u in [0, 1]: the tangents are multiplied by the segment length d, and u =
    // 0 yields key k's value a while u = 1 yields b.
    const float d = channel.times[s.k + 1] - channel.times[s.k];
    const float u = s.u;
    const float u2 = u * u;
    const float u3 = u2 * u;
    const std::array<float, N> out_tangent = key<N>(channel, s.k, OUT_TANGENT);
    const std::array<float, N> in_tangent = key<N>(channel, s.k + 1, IN_TANGENT);
    for (std::size_t c = 0; c < N; ++c) {
        out[c] = (2.0f * u3 - 3.0f * u2 + 1.0f) * a[c] + (u3 - 2.0f * u2 + u) * d * out_tangent[c] +
                 (3.0f * u2 - 2.0f * u3) * b[c] + (u3 - u2) * d * in_tangent[c];
    }
    return out;
}

Quat to_quat(const std::array<float, 4>& v) { return {v[0], v[1], v[2], v[3]}; }

// Spherical interpolation along the shorter arc; nearly equal rotations are
// blended linearly and normalised.
Quat slerp(const Quat& a, Quat b, float u) {
    // q and -q are the same rotation, so b is flipped when the dot is negative to take the shorter
    // arc.
    float d = quat_dot(a, b);
    if (d < 0.0f) {
        b = quat_negate(b);
        d = -d;
    }
    // Near d = 1 the angle is almost zero and sin_theta would divide by almost nothing, so the
    // normalised linear blend is used instead.
    if (d > 0.9999999f) return quat_nlerp(a, b, u);
    const float theta = std::acos(d);
    const float sin_theta = std::sin(theta);
    const float wa = std::sin((1.0f - u) * theta) / sin_theta;
    const float wb = std::sin(u * theta) / sin_theta;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

// The translation and rotation channels of one clip joint.
struct JointChannels {
    std::optional<Channel> translation;
    std::optional<Channel> rotation;
};

// Any other name, including an empty one, counts as linear.
Interpolation interpolation_of(const std::string& name) {
    if (name == "STEP") return Interpolation::step;
    if (name == "CUBICSPLINE") return Interpolation::cubic_spline;
    return Interpolation::linear;
}

// Only a scalar float accessor is accepted; on nothing import_clip skips the channel without
// failing.
std::optional<std::vector<float>> read_times(const tinygltf::Model& doc, int accessor) {
    const std::optional<AccessorView> view = accessor_view(doc, accessor, TINYGLTF_TYPE_SCALAR);
    if (!view || view->component_type != TINYGLTF_COMPONENT_TYPE_FLOAT) return std::nullopt;
    std::vector<float> times(view->count);
    for (std::size_t i = 0; i < times.size(); ++i) times[i] = read_float(*view, i, 0, false);
    return times;
}

// The values of a channel, or nothing when they cannot be read, do not fit
// the key count, or the keys do not strictly increase.
std::optional<Channel> read_channel(const tinygltf::Model& doc, const tinygltf::AnimationSampler& sampler,
                                    std::vector<float> times, int type, std::size_t components) {
    // Strictly increasing keys give every segment a positive length for find_segment's division; a
    // NaN key fails the comparison and is rejected too.
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (!(times[i] > times[i - 1])) return std::nullopt;
    }
    const std::optional<AccessorView> view = accessor_view(doc, sampler.output, type);
    if (!view) return std::nullopt;
    Channel channel;
    channel.interpolation = interpolation_of(sampler.interpolation);
    const std::size_t per_key = channel.interpolation == Interpolation::cubic_spline ? 3 : 1;
    // Example: 10 cubic-spline keys need exactly 30 outputs, 10 linear ones 10; no keys at all are
    // refused.
    if (times.empty() || view->count != times.size() * per_key) return std::nullopt;
    channel.times = std::move(times);
    channel.values.reserve(view->count * components);
    for (std::size_t i = 0; i < view->count; ++i) {
        for (std::size_t c = 0; c < components; ++c) {
            // Integer rotations are always normalised; translations are floats.
            const bool normalize = type == TINYGLTF_TYPE_VEC4 || view->normalized;
            channel.values.push_back(read_float(*view, i, static_cast<int>(c), normalize));
        }
    }
    return channel;
}

// The rotation part of the matrix that sits above a root joint.
Quat root_parent_rotation(const Skeleton& skeleton, std::size_t joint) {
    return decompose(skeleton.root_parent_matrices[joint]).rotation;
}

std::optional<std::size_t> first_named(const std::vector<std::string>& names, const char* name) {
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return std::nullopt;
    return static_cast<std::size_t>(found - names.begin());
}

// Ratio of the target's pelvis rest offset to the clip's, 1 when either skeleton has no joint
// named "pelvis" or the clip's offset is near zero. Example: 0.9 over 1.0 gives 0.9, so a 10 cm
// pelvis sway in the clip becomes 9 cm.
float translation_scale(const Skeleton& clip, const Skeleton& target) {
    const std::optional<std::size_t> clip_pelvis = first_named(clip.names, "pelvis");
    const std::optional<std::size_t> target_pelvis = first_named(target.names, "pelvis");
    if (!clip_pelvis || !target_pelvis) return 1.0f;
    const float clip_length = length(clip.rest_translations[*clip_pelvis]);
    if (!(clip_length > 0.0001f)) return 1.0f;
    return length(target.rest_translations[*target_pelvis]) / clip_length;
}

// Example: 1.2 s gives 36 frames; 0.02 s rounds to 1 and becomes 2, the fewest sample_clip can
// loop between. MAX_CLIP_SECONDS keeps this at most 1800.
std::size_t frame_count(float duration) {
    const auto frames = saturating_cast<std::uint32_t>(std::round(FRAMES_PER_SECOND * duration));
    return frames < 3 ? 2 : frames;
}

}  // namespace

Vec3 sample_keyframes(const Channel& channel, float time) {
    const std::array<float, 3> v = interpolate<3>(channel, time);
    return {v[0], v[1], v[2]};
}

// Only linear rotations inside a segment are slerped; step and clamped cases return the stored
// key, and a cubic spline of quaternions is renormalised because its result is not unit length.
Quat sample_rotation_keyframes(const Channel& channel, float time) {
    const Segment s = find_segment(channel.times, time);
    if (!s.clamped && channel.interpolation == Interpolation::linear) {
        return slerp(to_quat(key<4>(channel, s.k, VALUE)), to_quat(key<4>(channel, s.k + 1, VALUE)), s.u);
    }
    const Quat q = to_quat(interpolate<4>(channel, time));
    return channel.interpolation == Interpolation::cubic_spline ? quat_normalize(q) : q;
}

// Each lookup scans the clip names, and a name repeated in the clip always maps to its first
// joint.
std::vector<std::optional<std::size_t>> match_joints_by_name(const std::vector<std::string>& target,
                                                             const std::vector<std::string>& clip) {
    std::vector<std::optional<std::size_t>> out;
    out.reserve(target.size());
    for (const std::string& name : target) {
        const auto found = std::find(clip.begin(), clip.end(), name);
        out.push_back(found == clip.end() ? std::nullopt
                                          : std::optional<std::size_t>(static_cast<std::size_t>(found - clip.begin())));
    }
    return out;
}

// Also used with animated local rotations, not only rest ones. skeleton.order must list every
// parent before its children, or a child would read an unset parent global.
std::vector<Quat> rest_global_rotations(const Skeleton& skeleton, const std::vector<Quat>& locals) {
    std::vector<Quat> global(skeleton.joint_count());
    for (const std::uint32_t joint : skeleton.order) {
        const std::int32_t parent = skeleton.parents[joint];
        const Quat above =
            parent >= 0 ? global[static_cast<std::size_t>(parent)] : root_parent_rotation(skeleton, joint);
        global[joint] = quat_normalize(quat_multiply(above, locals[joint]));
    }
    return global;
}

Result<AnimationClip> import_clip(const tinygltf::Model& doc, const Skeleton& target, float reference_speed) {
    Result<SkeletonBuild> built = build_character(doc);
    if (!built) return std::move(built).take_error();
    const Skeleton& source = built->skeleton;
    if (doc.animations.empty()) return Error{"no animation"};
    const tinygltf::Animation& animation = doc.animations.front();

    std::vector<JointChannels> channels(source.joint_count());
    float duration = 0.0f;
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
        const int node = channel.target_node;
        // Channels aimed at nodes outside the skin, or naming a missing sampler, are skipped
        // rather than failing the import.
        if (node < 0 || static_cast<std::size_t>(node) >= built->node_to_joint.size()) continue;
        const std::int32_t joint = built->node_to_joint[static_cast<std::size_t>(node)];
        if (joint < 0) continue;
        if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= animation.samplers.size()) continue;
        const tinygltf::AnimationSampler& sampler = animation.samplers[static_cast<std::size_t>(channel.sampler)];
        std::optional<std::vector<float>> times = read_times(doc, sampler.input);
        if (!times) continue;
        // A NaN last key never wins.
        if (!times->empty() && times->back() > duration) duration = times->back();
        JointChannels& slot = channels[static_cast<std::size_t>(joint)];
        // A later channel for the same joint and path replaces an earlier one; scale and other
        // paths are ignored.
        if (channel.target_path == "translation") {
            slot.translation = read_channel(doc, sampler, std::move(*times), TINYGLTF_TYPE_VEC3, 3);
            if (!slot.translation) return Error{"a translation channel cannot be read"};
        } else if (channel.target_path == "rotation") {
            slot.rotation = read_channel(doc, sampler, std::move(*times), TINYGLTF_TYPE_VEC4, 4);
            if (!slot.rotation) return Error{"a rotation channel cannot be read"};
        }
    }
    // The negated test also fails a NaN duration.
    if (!(duration > 0.0f)) return Error{"the animation has no duration"};
    if (duration > MAX_CLIP_SECONDS) return Error{"the animation is longer than a minute"};

    // Joint matching, rest globals and the translation scale do not change over time, so they are
    // computed once per clip.
    const std::vector<std::optional<std::size_t>> matches = match_joints_by_name(target.names, source.names);
    const std::vector<Quat> clip_rest_global = rest_global_rotations(source, source.rest_rotations);
    const std::vector<Quat> target_rest_global = rest_global_rotations(target, target.rest_rotations);
    const float scale = translation_scale(source, target);

    AnimationClip clip;
    clip.duration = duration;
    clip.reference_speed = reference_speed;
    const std::size_t frames = frame_count(duration);
    clip.frames.reserve(frames);
    std::vector<Vec3> clip_translations(source.joint_count());
    std::vector<Quat> clip_rotations(source.joint_count());
    std::vector<Quat> target_global(target.joint_count());
    for (std::size_t j = 0; j < frames; ++j) {
        // Example: a 1 s clip of 30 frames samples 0, 1/30, ..., 29/30; the time equal to the
        // duration is not baked because sample_clip wraps the last frame into frame 0.
        const float t = static_cast<float>(j) * duration / static_cast<float>(frames);
        for (std::size_t c = 0; c < source.joint_count(); ++c) {
            // A joint without a channel keeps its rest translation or rotation.
            clip_translations[c] =
                channels[c].translation ? sample_keyframes(*channels[c].translation, t) : source.rest_translations[c];
            clip_rotations[c] = channels[c].rotation
                                    ? quat_normalize(sample_rotation_keyframes(*channels[c].rotation, t))
                                    : source.rest_rotations[c];
        }
        const std::vector<Quat> clip_global = rest_global_rotations(source, clip_rotations);
        Pose pose(target.joint_count());
        // target.order being parent-first means target_global of the parent was filled earlier in
        // this frame.
        for (const std::uint32_t i : target.order) {
            const std::int32_t parent = target.parents[i];
            const Quat above =
                parent >= 0 ? target_global[static_cast<std::size_t>(parent)] : root_parent_rotation(target, i);
            Quat global;
            Vec3 translation = target.rest_translations[i];
            if (const std::optional<std::size_t> c = matches[i]) {
                // The clip's rotation change from rest, clip_global x conj(clip_rest_global),
                // applied on top of the target's rest global; a clip joint at rest leaves the
                // target joint at its own rest.
                global = quat_normalize(quat_multiply(
                    quat_multiply(clip_global[*c], quat_conjugate(clip_rest_global[*c])), target_rest_global[i]));
                // Only joints named "Root" or "pelvis" take the clip's scaled movement, so every
                // other bone keeps the target's rest offsets and lengths.
                if (target.names[i] == "Root" || target.names[i] == "pelvis") {
                    translation = translation + (clip_translations[*c] - source.rest_translations[*c]) * scale;
                }
            } else {
                // An unmatched joint keeps its rest local rotation and follows its animated
                // parent.
                global = quat_normalize(quat_multiply(above, target.rest_rotations[i]));
            }
            // Back to a local rotation: conj(above) x global, which inverts above because it is
            // unit length.
            pose[i] = JointPose{translation, quat_normalize(quat_multiply(quat_conjugate(above), global))};
            target_global[i] = global;
        }
        clip.frames.push_back(std::move(pose));
    }
    return clip;
}

// Needs at least one frame and a positive duration, both ensured by import_clip. Example: duration
// 1, 30 frames, t = -0.25: local becomes 0.75, p = 22.5, so frames 22 and 23 are blended half and
// half.
void sample_clip(const AnimationClip& clip, float t, Pose& out) {
    const std::size_t frames = clip.frames.size();
    const float d = clip.duration;
    float local = std::fmod(t, d);
    if (local < 0.0f) local += d;
    const float p = static_cast<float>(frames) * local / d;
    const float whole = std::floor(p);
    // The modulo catches p landing on the frame count when local rounds to just under the
    // duration.
    const std::size_t k = static_cast<std::size_t>(saturating_cast<std::uint32_t>(whole)) % frames;
    // After the last frame the blend goes back to frame 0, closing the loop.
    const std::size_t next = k + 1 == frames ? 0 : k + 1;
    const float f = p - whole;
    const Pose& a = clip.frames[k];
    const Pose& b = clip.frames[next];
    out.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        out[i].translation = a[i].translation * (1.0f - f) + b[i].translation * f;
        out[i].rotation = quat_nlerp(a[i].rotation, b[i].rotation, f);
    }
}

}  // namespace ilvo
