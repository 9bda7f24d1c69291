/*
 * Tests clip import and sampling. import_clip reads a glTF animation, matches its joints by name
 * to a target Skeleton made by build_character, and resamples it into frames at thirty per second.
 * It scales pelvis travel by the pelvis height ratio and moves rotations onto the target's rest
 * pose. sample_keyframes and sample_rotation_keyframes evaluate one channel with linear, step or
 * cubic keys, and sample_clip loops a clip and blends its neighbouring frames.
 */
#include "characters/clip.h"

#include "gltf_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace ilvo {
namespace {

// Compares each component on its own within the tolerance.
void expect_near(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// q and −q are the same rotation, so the check is that |dot| is near 1, not that the components
// are equal. The components are printed on failure.
void expect_same_rotation(Quat actual, Quat expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(std::fabs(quat_dot(actual, expected)), 1.0f, tolerance)
        << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

// A unit quaternion for a turn about X, using the half angle.
Quat about_x(float angle) { return {std::sin(angle / 2), 0, 0, std::cos(angle / 2)}; }
Quat about_y(float angle) { return {0, std::sin(angle / 2), 0, std::cos(angle / 2)}; }

// A clip document: "Root" with "pelvis" below it, the pelvis resting at
// (0, pelvis_height, 0), and one translation channel on the pelvis.
test::GltfBuilder clip_document(float pelvis_height, const std::vector<float>& times,
                                const std::vector<float>& translations) {
    // Node 0 is Root and node 1 is its child pelvis. The skin covers both, and the channel drives
    // the pelvis.
    test::GltfBuilder doc;
    const int root = doc.node("Root", {}, {}, {}, {1});
    doc.node("pelvis", {0, pelvis_height, 0});
    doc.scene({root});
    doc.skin({root, 1});
    doc.channel(1, "translation", times, translations);
    return doc;
}

// Uses EXPECT rather than ASSERT, so a failed build is recorded and the test goes on.
Skeleton skeleton_of(const tinygltf::Model& model) {
    Result<SkeletonBuild> built = build_character(model);
    EXPECT_TRUE(built.ok());
    return std::move(built)->skeleton;
}

struct FrameCase {
    const char* name;
    float duration;
    std::size_t frames;
};

class ClipFrames : public ::testing::TestWithParam<FrameCase> {};

// The frame count is duration × 30, rounded, and never below 2. For example, 0.05 s → 1.5 → 2,
// 0.01 s → 0.3 → 2, 0.1 s → 3, and MAX_CLIP_SECONDS → 1800, which is 60 s. Frame k samples time k
// / frames × duration.
TEST_P(ClipFrames, ResampleAtThirtyPerSecondWithAtLeastTwo) {
    const FrameCase& c = GetParam();
    const test::GltfBuilder doc = clip_document(1.0f, {0.0f, c.duration}, {0, 1, 0, 0, 2, 0});
    const Result<AnimationClip> clip = import_clip(doc.model, skeleton_of(doc.model), 1.3f);
    ASSERT_TRUE(clip.ok());
    EXPECT_EQ(clip->frames.size(), c.frames);
    EXPECT_FLOAT_EQ(clip->duration, c.duration);
    EXPECT_FLOAT_EQ(clip->reference_speed, 1.3f);
    // The last frame lies one step before the loop closes.
    const float last = static_cast<float>(c.frames - 1) / static_cast<float>(c.frames);
    EXPECT_NEAR(clip->frames.back()[1].translation.y, 1.0f + last, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Durations, ClipFrames,
                         ::testing::Values(FrameCase{"OneSecond", 1.0f, 30},
                                           FrameCase{"RoundsOneAndAHalfToTwo", 0.05f, 2},
                                           FrameCase{"TooShortStillTwo", 0.01f, 2},
                                           FrameCase{"ATenthIsThree", 0.1f, 3},
                                           FrameCase{"TheLongestClip", MAX_CLIP_SECONDS, 1800}),
                         [](const auto& info) { return info.param.name; });

// The clip's pelvis rests at 1 and the target's at 0.5, so travel is scaled by 0.5. At 0.5 s the
// clip is 0.5 above rest, which gives 0.5 + 0.25 = 0.75 on the target.
TEST(ImportClip, PelvisMotionIsScaledByThePelvisRatio) {
    const test::GltfBuilder clip_doc = clip_document(1.0f, {0.0f, 1.0f}, {0, 1, 0, 0, 2, 0});
    const test::GltfBuilder target_doc = clip_document(0.5f, {0.0f, 1.0f}, {0, 0, 0, 0, 0, 0});
    const Result<AnimationClip> clip = import_clip(clip_doc.model, skeleton_of(target_doc.model), 0.0f);
    ASSERT_TRUE(clip.ok());
    // At frame 15 (0.5 s) the clip's pelvis is 0.5 m above its rest: half of it on the half-height target.
    expect_near(clip->frames[15][1].translation, {0, 0.75f, 0});
}

// "Root" matches and keeps its own motion: it moves 0 → 2 in x and is at 1 by frame 15. "Pelvis"
// does not match "pelvis", so joint 1 stays at its rest of (0, 1, 0) despite its channel.
TEST(ImportClip, OnlyRootAndPelvisByExactNameTakeTheClipsTranslation) {
    test::GltfBuilder clip_doc;
    const int root = clip_doc.node("Root", {}, {}, {}, {1});
    clip_doc.node("Pelvis", {0, 1, 0});
    clip_doc.scene({root});
    clip_doc.skin({root, 1});
    clip_doc.channel(0, "translation", {0, 1}, {0, 0, 0, 2, 0, 0});
    clip_doc.channel(1, "translation", {0, 1}, {0, 1, 0, 0, 3, 0});
    const Result<AnimationClip> clip = import_clip(clip_doc.model, skeleton_of(clip_doc.model), 0.0f);
    ASSERT_TRUE(clip.ok());
    expect_near(clip->frames[15][0].translation, {1, 0, 0});
    expect_near(clip->frames[15][1].translation, {0, 1, 0});
}

// The expected result is turned × rest: the clip's change from its own identity rest is multiplied
// onto the target's rest turn.
TEST(ImportClip, RotationAwayFromRestIsAppliedToTheTargetsRestPose) {
    // The clip joint rests unturned and turns a quarter about X; the target
    // joint rests turned a quarter about Y.
    test::GltfBuilder clip_doc;
    clip_doc.scene({clip_doc.node("arm")});
    clip_doc.skin({0});
    const Quat turned = about_x(std::numbers::pi_v<float> / 2);
    clip_doc.channel(0, "rotation", {0, 1},
                     {turned.x, turned.y, turned.z, turned.w, turned.x, turned.y, turned.z, turned.w});
    test::GltfBuilder target_doc;
    const Quat rest = about_y(std::numbers::pi_v<float> / 2);
    target_doc.scene({target_doc.node("arm", {}, {rest.x, rest.y, rest.z, rest.w})});
    target_doc.skin({0});
    const Result<AnimationClip> clip = import_clip(clip_doc.model, skeleton_of(target_doc.model), 0.0f);
    ASSERT_TRUE(clip.ok());
    expect_same_rotation(clip->frames[0][0].rotation, quat_multiply(turned, rest));
}

// "hand" has no joint of that name in the clip, so frame 10 holds its rest translation and
// rotation.
TEST(ImportClip, UnmatchedTargetJointsKeepTheirRestPose) {
    const test::GltfBuilder clip_doc = clip_document(1.0f, {0.0f, 1.0f}, {0, 1, 0, 0, 2, 0});
    test::GltfBuilder target_doc;
    const Quat rest = about_y(0.3f);
    target_doc.scene({target_doc.node("hand", {0, 0.2, 0}, {rest.x, rest.y, rest.z, rest.w})});
    target_doc.skin({0});
    const Result<AnimationClip> clip = import_clip(clip_doc.model, skeleton_of(target_doc.model), 0.0f);
    ASSERT_TRUE(clip.ok());
    expect_near(clip->frames[10][0].translation, {0, 0.2f, 0});
    expect_same_rotation(clip->frames[10][0].rotation, rest);
}

// The first list names the target's joints and the result has one entry per target joint. An empty
// name takes the first empty clip name (1, not 3), "pelvis" matches exactly (2), and "Pelvis"
// finds nothing because matching is case-sensitive.
TEST(ImportClip, UnnamedJointsMatchTheFirstUnnamedClipJoint) {
    EXPECT_EQ(match_joints_by_name({"", "pelvis", "Pelvis"}, {"Root", "", "pelvis", ""}),
              (std::vector<std::optional<std::size_t>>{1, 2, std::nullopt}));
}

// Each document must fail: no animation, no skin, a single key (zero length), a channel only
// outside the skin, three floats for two keys, and lengths past the limit.
TEST(ImportClip, Failures) {
    test::GltfBuilder no_animation;
    no_animation.scene({no_animation.node("Root")});
    no_animation.skin({0});
    test::GltfBuilder no_skin;
    no_skin.scene({no_skin.node("Root")});
    no_skin.channel(0, "translation", {0, 1}, {0, 0, 0, 1, 0, 0});
    test::GltfBuilder zero_duration = clip_document(1.0f, {0.0f}, {0, 1, 0});
    // Channels only on a node outside the skin count for nothing.
    test::GltfBuilder outside_skin = clip_document(1.0f, {0.0f}, {0, 1, 0});
    const int prop = outside_skin.node("prop");
    // The prop channel runs to 2 s, but the clip still fails, because only channels on skin joints
    // count towards its length.
    outside_skin.channel(prop, "rotation", {0, 2}, {0, 0, 0, 1, 0, 0, 0, 1});
    test::GltfBuilder values_do_not_fit = clip_document(1.0f, {0.0f, 1.0f}, {0, 1, 0});
    // Resampled, these would need more memory than there is.
    test::GltfBuilder a_billion_seconds = clip_document(1.0f, {0.0f, 1e9f}, {0, 1, 0, 0, 2, 0});
    // 60.01 s is just past the 60 s that MAX_CLIP_SECONDS allows, per the 1800-frame case.
    test::GltfBuilder just_over_a_minute = clip_document(1.0f, {0.0f, 60.01f}, {0, 1, 0, 0, 2, 0});

    const Skeleton target = skeleton_of(no_animation.model);
    for (const auto* doc : {&no_animation, &no_skin, &zero_duration, &outside_skin, &values_do_not_fit,
                            &a_billion_seconds, &just_over_a_minute}) {
        EXPECT_FALSE(import_clip(doc->model, target, 0.0f).ok());
    }
}

// The scale channel ends at 2 s, which stretches the clip to 2 s and 60 frames, although scale
// itself is not applied.
TEST(ImportClip, ScaleChannelsCountForTheDurationOnly) {
    test::GltfBuilder doc = clip_document(1.0f, {0.0f, 1.0f}, {0, 1, 0, 0, 2, 0});
    doc.channel(1, "scale", {0, 2}, {1, 1, 1, 3, 3, 3});
    const Result<AnimationClip> clip = import_clip(doc.model, skeleton_of(doc.model), 0.0f);
    ASSERT_TRUE(clip.ok());
    EXPECT_FLOAT_EQ(clip->duration, 2.0f);
    EXPECT_EQ(clip->frames.size(), 60u);
}

// The aggregate order is times, values, then interpolation.
Channel translation_channel(Interpolation interpolation, std::vector<float> times, std::vector<float> values) {
    return Channel{std::move(times), std::move(values), interpolation};
}

struct SampleCase {
    const char* name;
    Interpolation interpolation;
    std::vector<float> values;
    float time;
    float expected_x;
};

class SampleKeyframes : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleKeyframes, GivesTheValueOfItsInterpolation) {
    const SampleCase& c = GetParam();
    // Keys sit at 1, 2 and 4 s, so the cases test clamping at both ends, an exact hit, and both
    // intervals.
    const Channel channel = translation_channel(c.interpolation, {1.0f, 2.0f, 4.0f}, c.values);
    EXPECT_NEAR(sample_keyframes(channel, c.time).x, c.expected_x, 1e-5f);
}

// Linear and step keys: x = 10, 20, 40. Cubic keys (in-tangent, value,
// out-tangent): values 10, 20, 40 with out-tangent 10 at the first key and
// in-tangent 0 at the second.
const std::vector<float> KEYS{10, 0, 0, 20, 0, 0, 40, 0, 0};
// The 99 and 98 are the outer in-tangent of the first key and the outer out-tangent of the last
// key. A clamped sample must never return them.
const std::vector<float> CUBIC{99, 0, 0, 10, 0, 0, 10, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 98, 0, 0};

// Linear at 3 s lies halfway between 20 at 2 s and 40 at 4 s, giving 30. Step at 3.9 s keeps 20
// until the key at 4 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleKeyframes,
    ::testing::Values(SampleCase{"BeforeTheFirstKey", Interpolation::linear, KEYS, 0.0f, 10.0f},
                      SampleCase{"AfterTheLastKey", Interpolation::linear, KEYS, 9.0f, 40.0f},
                      SampleCase{"ExactlyOnAKey", Interpolation::linear, KEYS, 2.0f, 20.0f},
                      SampleCase{"LinearBetweenKeys", Interpolation::linear, KEYS, 3.0f, 30.0f},
                      SampleCase{"StepHoldsTheEarlierKey", Interpolation::step, KEYS, 3.9f, 20.0f},
                      SampleCase{"CubicBeforeTheFirstKeyIsItsValueNotItsTangent", Interpolation::cubic_spline, CUBIC,
                                 0.5f, 10.0f},
                      SampleCase{"CubicAfterTheLastKeyIsItsValue", Interpolation::cubic_spline, CUBIC, 5.0f, 40.0f},
                      // u = 0.5, d = 1: 0.5 * 10 + 0.125 * 10 + 0.5 * 20 - 0.125 * 0.
                      SampleCase{"CubicHermiteInTheMiddle", Interpolation::cubic_spline, CUBIC, 1.5f, 16.25f}),
    [](const auto& info) { return info.param.name; });

// a is at +0.1 rad half-angle and b on the far side of the sphere. Taken the long way the midpoint
// would be wrong, so the sample must flip b and give 0.4.
TEST(SampleRotationKeyframes, SlerpTakesTheShorterArc) {
    const Quat a = about_x(0.2f);
    const Quat b = quat_negate(about_x(0.6f));  // the same rotation as +0.6, on the far hemisphere
    const Channel channel{{0.0f, 1.0f}, {a.x, a.y, a.z, a.w, b.x, b.y, b.z, b.w}, Interpolation::linear};
    expect_same_rotation(sample_rotation_keyframes(channel, 0.5f), about_x(0.4f));
}

// Hermite blending of two unit keys with zero tangents, at u = 0.5, gives their mean, which is
// shorter than unit length. The result must be normalised back to length 1.
TEST(SampleRotationKeyframes, CubicRotationsAreNormalised) {
    const Quat a = about_x(0.0f);
    const Quat b = about_x(1.0f);
    const Channel channel{{0.0f, 1.0f},
                          {0, 0, 0, 0, a.x, a.y, a.z, a.w, 0, 0, 0, 0, 0, 0, 0, 0, b.x, b.y, b.z, b.w, 0, 0, 0, 0},
                          Interpolation::cubic_spline};
    const Quat q = sample_rotation_keyframes(channel, 0.5f);
    EXPECT_NEAR(quat_dot(q, q), 1.0f, 1e-6f);
}

// A one-joint clip whose frames stand at x = 0, 1, 2, 3.
AnimationClip four_frames() {
    // Four frames over 2 s place frame k at k × 0.5 s. The clip loops back to frame 0 at 2 s.
    AnimationClip clip;
    clip.duration = 2.0f;
    for (int k = 0; k < 4; ++k) clip.frames.push_back({JointPose{{static_cast<float>(k), 0, 0}, {}}});
    return clip;
}

struct LoopCase {
    const char* name;
    float time;
    float expected_x;
};

class SampleClip : public ::testing::TestWithParam<LoopCase> {};

// The frame position is (time mod 2) / 2 × 4. So 0.25 s → 0.5, 2 s wraps to 0, 1.75 s → 3.5 blends
// frame 3 with frame 0 to give 1.5, −0.5 s → 1.5 s → frame 3, and 3 s → 1 s → 2.
TEST_P(SampleClip, LoopsAndBlendsNeighbouringFrames) {
    Pose pose;
    sample_clip(four_frames(), GetParam().time, pose);
    ASSERT_EQ(pose.size(), 1u);
    EXPECT_FLOAT_EQ(pose[0].translation.x, GetParam().expected_x);
}

INSTANTIATE_TEST_SUITE_P(Times, SampleClip,
                         ::testing::Values(LoopCase{"Start", 0.0f, 0.0f}, LoopCase{"OnAFrame", 1.0f, 2.0f},
                                           LoopCase{"BetweenFrames", 0.25f, 0.5f},
                                           LoopCase{"AtTheDurationFrameZeroExactly", 2.0f, 0.0f},
                                           LoopCase{"AcrossTheSeam", 1.75f, 1.5f},
                                           LoopCase{"NegativeTimeCountsBackFromTheEnd", -0.5f, 3.0f},
                                           LoopCase{"SecondLoop", 3.0f, 2.0f}),
                         [](const auto& info) { return info.param.name; });

// Two frames over 1 s put 0.25 s halfway between them. The second key is negated, so the blend
// must flip it to the near side to land on 0.2.
TEST(SampleClip, BlendsRotationsOnTheNearHemisphere) {
    AnimationClip clip;
    clip.duration = 1.0f;
    clip.frames = {{JointPose{{}, about_x(0.0f)}}, {JointPose{{}, quat_negate(about_x(0.4f))}}};
    Pose pose;
    sample_clip(clip, 0.25f, pose);
    expect_same_rotation(pose[0].rotation, about_x(0.2f), 1e-4f);
}

}  // namespace
}  // namespace ilvo
