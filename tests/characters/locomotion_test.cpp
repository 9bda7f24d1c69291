/*
 * Checks locomotion_update, wrap_angle and evaluate_pose on the hand-built leg model from
 * model_fixture.h. locomotion_update carries a LocomotionState from call to call, holding the
 * facing and direction, the moving and run weights blended towards speed-based targets, the cycle
 * phase and an idle clock. Parameterised tables pin the weight targets, the phase playback rate
 * and the facing rules. evaluate_pose is checked for appending skin matrices, for keeping feet at
 * their bind offset from the calf, and for blending the three clips.
 */
#include "characters/locomotion.h"

#include "model_fixture.h"
#include "scene/instancing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ilvo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// A state already moving at full walk or run weight, facing -Z.
LocomotionState settled(float run_weight) {
    LocomotionState state;
    state.initialised = true;
    // direction 1 marks forward motion; -1 appears below for walking backwards.
    state.direction = 1.0f;
    state.moving_weight = 1.0f;
    state.run_weight = run_weight;
    return state;
}

TEST(WrapAngle, IntoMinusPiToPi) {
    EXPECT_FLOAT_EQ(wrap_angle(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(wrap_angle(PI), PI);
    // -PI maps to PI, so the range is (-PI, PI]. 3PI/2 and -5PI/2 each move by one full turn to
    // -PI/2.
    EXPECT_NEAR(wrap_angle(-PI), PI, 1e-6f);
    EXPECT_NEAR(wrap_angle(3.0f * PI / 2.0f), -PI / 2.0f, 1e-6f);
    EXPECT_NEAR(wrap_angle(-5.0f * PI / 2.0f), -PI / 2.0f, 1e-5f);
}

TEST(LocomotionUpdate, FirstUpdateStartsFacingTheHeading) {
    LocomotionState state;
    // With dt 0, this first call only initialises the state: facing takes the heading, direction
    // is forwards, and the idle clock starts at 1.5 rather than 0.
    locomotion_update(test::leg_model(), state, {}, -0.5f, 0.0f);
    EXPECT_TRUE(state.initialised);
    EXPECT_FLOAT_EQ(state.facing, -0.5f);
    EXPECT_FLOAT_EQ(state.direction, 1.0f);
    EXPECT_FLOAT_EQ(state.idle_clock, 1.5f);
}

struct TargetCase {
    const char* name;
    float speed;
    float moving;
    float run;
};

class BlendTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(BlendTargets, ReachedInOneFrameOfAnEighthSecond) {
    LocomotionState state;
    // dt = 0.125: the blend rate min(8 dt, 1) is 1.
    locomotion_update(test::leg_model(), state, {0, 0, -GetParam().speed}, 0.0f, 0.125f);
    // 0.6 m/s sits halfway between 0.2 and 1.0 m/s, and 2.9 m/s halfway between the fixture's walk
    // and run reference speeds of 1.3 and 4.5 m/s. Speeds of 0.2 and 1.3 still give 0.
    EXPECT_NEAR(state.moving_weight, GetParam().moving, 1e-6f);
    EXPECT_NEAR(state.run_weight, GetParam().run, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BlendTargets,
                         ::testing::Values(TargetCase{"Still", 0.0f, 0.0f, 0.0f},
                                           TargetCase{"SlowestStillIdle", 0.2f, 0.0f, 0.0f},
                                           TargetCase{"HalfwayIntoWalking", 0.6f, 0.5f, 0.0f},
                                           TargetCase{"FullyMovingAtOneMetre", 1.0f, 1.0f, 0.0f},
                                           TargetCase{"WalkSpeedDoesNotRun", 1.3f, 1.0f, 0.0f},
                                           TargetCase{"HalfwayToRunning", 2.9f, 1.0f, 0.5f},
                                           TargetCase{"RunSpeed", 4.5f, 1.0f, 1.0f},
                                           TargetCase{"FasterStillRuns", 9.0f, 1.0f, 1.0f}),
                         [](const auto& info) { return info.param.name; });

TEST(LocomotionUpdate, AtRestWeightsFallAndThePhaseStops) {
    LocomotionState state = settled(1.0f);
    state.phase = 0.25f;
    locomotion_update(test::leg_model(), state, {}, 0.0f, 0.05f);
    // Blend rate 0.4: both weights keep 0.6 of themselves; the phase still moves.
    EXPECT_NEAR(state.moving_weight, 0.6f, 1e-6f);
    EXPECT_NEAR(state.run_weight, 0.6f, 1e-6f);
    EXPECT_GT(state.phase, 0.25f);
    // With the moving weight dropped to 0.01, the phase freezes while the idle clock still gains
    // the full dt.
    state.moving_weight = 0.01f;
    const float phase = state.phase;
    const float clock = state.idle_clock;
    locomotion_update(test::leg_model(), state, {}, 0.0f, 0.05f);
    EXPECT_EQ(state.phase, phase);
    EXPECT_FLOAT_EQ(state.idle_clock, clock + 0.05f);
}

struct RateCase {
    const char* name;
    float speed;
    float run_weight;
    float expected_advance;  // of the phase in 0.01 s
};

class PlaybackRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(PlaybackRate, AdvancesThePhase) {
    LocomotionState state = settled(GetParam().run_weight);
    state.phase = 0.5f;
    // The speed's own targets equal the settled weights, so nothing blends.
    locomotion_update(test::leg_model(), state, {0, 0, -GetParam().speed}, 0.0f, 0.01f);
    // The phase advances by dt times the playback rate over the cycle length, which is 1 s for the
    // fixture's walk and 0.5 s for its run. At 1.3 m/s this gives 0.01 x 1 / 1 = 0.01.
    EXPECT_NEAR(state.phase - 0.5f, GetParam().expected_advance, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PlaybackRate,
                         ::testing::Values(RateCase{"WalkingAtTheReferenceSpeed", 1.3f, 0.0f, 0.01f},
                                           // q = 1.2 / 1.3 < 1: the cycle plays at q.
                                           RateCase{"SlowerThanTheReference", 1.2f, 0.0f, 0.01f * 1.2f / 1.3f},
                                           // Twice the run reference: 2^0.6 over the 0.5 s run cycle.
                                           RateCase{"SprintingAtTwiceTheReference", 9.0f, 1.0f,
                                                    0.01f * std::pow(2.0f, 0.6f) / 0.5f}),
                         [](const auto& info) { return info.param.name; });

TEST(LocomotionUpdate, VerySlowWalkingStillPlaysAtHalfRate) {
    LocomotionState state = settled(0.0f);
    state.phase = 0.5f;
    state.moving_weight = 0.5f;
    // 0.6 m/s: moving target 0.5, q = 0.46 < 0.5.
    locomotion_update(test::leg_model(), state, {0, 0, -0.6f}, 0.0f, 0.01f);
    // q is raised to a floor of 0.5: 0.01 x 0.5 / 1 s = 0.005, not 0.0046.
    EXPECT_NEAR(state.phase - 0.5f, 0.005f, 1e-6f);
}

TEST(LocomotionUpdate, PhaseWrapsIntoZeroToOne) {
    LocomotionState state = settled(0.0f);
    state.phase = 0.999f;
    locomotion_update(test::leg_model(), state, {0, 0, -1.3f}, 0.0f, 0.01f);
    // 0.999 + 0.01 = 1.009, which wraps to 0.009.
    EXPECT_NEAR(state.phase, 0.009f, 1e-5f);
    // Direction -1 runs the cycle backwards: 0.001 - 0.01 = -0.009, which wraps to 0.991.
    state.direction = -1.0f;
    state.phase = 0.001f;
    // Backwards: heading along +Z while moving along -Z.
    locomotion_update(test::leg_model(), state, {0, 0, -1.3f}, PI, 0.01f);
    EXPECT_FLOAT_EQ(state.direction, -1.0f);
    EXPECT_NEAR(state.phase, 0.991f, 1e-5f);
}

struct FacingCase {
    const char* name;
    Vec3 velocity;
    float dt;
    float facing;
    float direction;
};

class Facing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(Facing, TurnsTowardsTheMotionOrWalksBackwards) {
    LocomotionState state;
    locomotion_update(test::leg_model(), state, GetParam().velocity, 0.0f, GetParam().dt);
    EXPECT_NEAR(state.facing, GetParam().facing, 1e-5f);
    EXPECT_FLOAT_EQ(state.direction, GetParam().direction);
}

// A tenth of a second completes the quarter turn towards +X motion, and half of that covers half
// the turn. Motion straight behind, slow motion at 0.4 m/s, and purely vertical motion all leave
// facing at the heading of 0.
INSTANTIATE_TEST_SUITE_P(
    Motions, Facing,
    ::testing::Values(FacingCase{"SidewaysTurnsFullyWithATenthOfASecond", {1, 0, 0}, 0.1f, PI / 2, 1.0f},
                      FacingCase{"SidewaysTurnsPartlyInAShortFrame", {1, 0, 0}, 0.05f, PI / 4, 1.0f},
                      FacingCase{"BehindWalksBackwardsStillFacingTheHeading", {0, 0, 1}, 0.1f, 0.0f, -1.0f},
                      FacingCase{"SlowMotionKeepsTheHeading", {0.4f, 0, 0}, 0.1f, 0.0f, 1.0f},
                      FacingCase{"VerticalMotionIsIgnored", {0, 5, 0}, 0.1f, 0.0f, 1.0f}),
    [](const auto& info) { return info.param.name; });

// The matrices are column-major, so elements 12 to 14 hold the translation, as the fixture's
// translation() writes it.
Vec3 translation_of(const Mat4& m) { return {m[12], m[13], m[14]}; }

TEST(EvaluatePose, AppendsOneSkinMatrixPerJoint) {
    std::vector<Mat4> joints(5, IDENTITY_MAT4);
    LocomotionState state;
    evaluate_pose(test::leg_model(), state, joints);
    // Five matrices were already present, so evaluate_pose must append the leg's four after them.
    ASSERT_EQ(joints.size(), 9u);
    // The rest pose times the inverse binds: identities.
    for (std::size_t i = 5; i < 9; ++i) {
        for (std::size_t k = 0; k < 16; ++k) EXPECT_NEAR(joints[i][k], IDENTITY_MAT4[k], 1e-6f);
    }
}

// The idle clip stretches the leg: the foot 0.8 m below the calf instead of 0.5.
CharacterModel stretched(bool with_feet) {
    // Only the idle frames change, and the tests below pose a default state, which shows the
    // stretch.
    CharacterModel model = test::leg_model(with_feet);
    for (Pose& frame : model.idle.frames) {
        frame[1].rotation = test::about_x(PI / 2);  // the calf swings the lower leg backwards
        frame[2].translation = {0, -0.8f, 0};
    }
    return model;
}

TEST(EvaluatePose, FeetStayWhereTheBindPosePutsThemFromTheCalf) {
    std::vector<Mat4> joints;
    evaluate_pose(stretched(true), LocomotionState{}, joints);
    // Skin matrix x bind position = posed position; the calf at (0, 1, 0)
    // turned a quarter about X puts its -Y axis along -Z.
    const Vec3 foot = transform_point(joints[2], {0, 0.5f, 0});
    // The link keeps the foot at its bind offset (0, -0.5, 0) from the calf. Turned a quarter
    // about X, that offset becomes (0, 0, -0.5), so the foot lands at (0, 1, -0.5) rather than 0.8
    // m out.
    EXPECT_NEAR(foot.y, 1.0f, 1e-5f);
    EXPECT_NEAR(foot.z, -0.5f, 1e-5f);
    // The toe follows the moved foot, turned with it: 0.1 m ahead becomes 0.1 m down.
    const Vec3 toe = transform_point(joints[3], {0, 0.5f, 0.1f});
    EXPECT_NEAR(toe.z, -0.5f, 1e-5f);
    EXPECT_NEAR(toe.y, 0.9f, 1e-5f);
}

TEST(EvaluatePose, WithoutFootLinksTheStretchStays) {
    std::vector<Mat4> joints;
    evaluate_pose(stretched(false), LocomotionState{}, joints);
    const Vec3 foot = transform_point(joints[2], {0, 0.5f, 0});
    // Without a link, the stretched 0.8 m translation, turned by the calf, puts the foot at z =
    // -0.8.
    EXPECT_NEAR(foot.z, -0.8f, 1e-5f);
}

TEST(EvaluatePose, BlendsIdleWalkAndRunByTheWeights) {
    CharacterModel model = test::leg_model();
    for (Pose& frame : model.walk.frames) frame[0].translation = {1, 0, 0};
    for (Pose& frame : model.run.frames) frame[0].translation = {3, 0, 0};
    LocomotionState state = settled(0.5f);
    state.moving_weight = 0.5f;
    std::vector<Mat4> joints;
    evaluate_pose(model, state, joints);
    // Walk and run half and half (2), then half of that against idle (0).
    EXPECT_NEAR(translation_of(joints[0]).x, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace ilvo
