/*
 * Tests step_movement, which advances a MoveState by one InputCommand against a CollisionWorld.
 * Per-command distances are 3.8/60 when walking and 7.5/60 when sprinting. The cases cover
 * direction from buttons and yaw, equal speed on diagonals, feet easing towards the ground, walls
 * refusing only the blocked axis, the ±773 world limit, step-over height and floors within reach.
 * A long replay then checks that the result is reproduced bit for bit.
 */
#include "sim/movement.h"

#include "sim/collision.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace ilvo {
namespace {

using test::box;
using test::flat;
using test::world_of;

constexpr float WALK_STEP = 3.8f / 60.0f;
constexpr float SPRINT_STEP = 7.5f / 60.0f;

// The third command field stays 0 in every test.
InputCommand command(std::uint8_t buttons, std::uint16_t yaw = 0) { return InputCommand{buttons, yaw, 0}; }

// Horizontal distance only; height changes are ignored.
float moved(const MoveState& a, const MoveState& b) { return std::hypot(b.x - a.x, b.z - a.z); }

TEST(StepMovement, ButtonsAndDirections) {
    const CollisionWorld world = world_of({});
    const MoveState start{10.0f, 1.7f, 20.0f, 0.0f};
    struct Case {
        const char* name;
        InputCommand input;
        float dx, dz;  // expected displacement, up to rounding
    };
    // Opposing buttons cancel, and sprint only scales a movement already asked for. Bits outside
    // the movement buttons, such as 0xE0, change nothing. A yaw of 16384 turns forward from -Z to
    // +X.
    const Case cases[] = {
        {"no buttons", command(0), 0.0f, 0.0f},
        {"forward at yaw 0 looks along -Z", command(BUTTON_FORWARD), 0.0f, -WALK_STEP},
        {"back", command(BUTTON_BACK), 0.0f, WALK_STEP},
        {"right is +X", command(BUTTON_RIGHT), WALK_STEP, 0.0f},
        {"left", command(BUTTON_LEFT), -WALK_STEP, 0.0f},
        {"sprint forward", command(BUTTON_FORWARD | BUTTON_SPRINT), 0.0f, -SPRINT_STEP},
        {"forward at a quarter turn is +X", command(BUTTON_FORWARD, 16384), WALK_STEP, 0.0f},
        {"forward and back cancel", command(BUTTON_FORWARD | BUTTON_BACK), 0.0f, 0.0f},
        {"left and right cancel", command(BUTTON_LEFT | BUTTON_RIGHT), 0.0f, 0.0f},
        {"all four cancel", command(BUTTON_FORWARD | BUTTON_BACK | BUTTON_LEFT | BUTTON_RIGHT), 0.0f, 0.0f},
        {"sprint alone moves nothing", command(BUTTON_SPRINT), 0.0f, 0.0f},
        {"other bits are ignored", command(0xE0 | BUTTON_RIGHT), WALK_STEP, 0.0f},
    };
    for (const Case& c : cases) {
        const MoveState next = step_movement(start, c.input, world);
        EXPECT_NEAR(next.x - start.x, c.dx, 1e-6) << c.name;
        EXPECT_NEAR(next.z - start.z, c.dz, 1e-6) << c.name;
    }
}

TEST(StepMovement, DiagonalsAreAsFastAsStraightLines) {
    const CollisionWorld world = world_of({});
    const MoveState start{0.0f, 1.7f, 0.0f, 0.0f};
    for (const std::uint16_t yaw : {0, 5000, 40000}) {
        // Forward plus right is scaled so the step is WALK_STEP, not √2 times it.
        const MoveState walk = step_movement(start, command(BUTTON_FORWARD | BUTTON_RIGHT, yaw), world);
        EXPECT_NEAR(moved(start, walk), WALK_STEP, 1e-6) << yaw;
        const MoveState sprint =
            step_movement(start, command(BUTTON_FORWARD | BUTTON_RIGHT | BUTTON_SPRINT, yaw), world);
        EXPECT_NEAR(moved(start, sprint), SPRINT_STEP, 1e-6) << yaw;
    }
}

TEST(StepMovement, FeetEaseTowardsTheGround) {
    const CollisionWorld world = world_of({});
    const MoveState above = step_movement(MoveState{0.0f, 99.0f, 0.0f, 1.0f}, command(0), world);
    // From feet 1.0 the ground is 1.0 below: 1.0 - 1.0 * 0.18126929 = 0.8187307. y is reset from
    // 99 to the feet plus 1.7.
    EXPECT_EQ(above.feet, 0.8187307f) << "sinks by 18.126929 % of its height per step";
    EXPECT_EQ(above.y, above.feet + 1.7f) << "y is always feet + 1.7, whatever came in";

    // Far below the ground a body rises to no more than 0.25 m under it.
    const MoveState below = step_movement(MoveState{0.0f, 0.0f, 0.0f, -3.0f}, command(0), world);
    // Eased, -3 would only reach about -2.456, so the step lifts it straight to -0.25.
    EXPECT_EQ(below.feet, -0.25f);
    // Just below it, the eased value is already higher than that.
    const MoveState near = step_movement(MoveState{0.0f, 0.0f, 0.0f, -0.1f}, command(0), world);
    // -0.1 + 0.1 * 0.18126929 ≈ -0.0819 is already above -0.25, so the eased value stands.
    EXPECT_EQ(near.feet, (0.0f - -0.1f) * 0.18126929f + -0.1f);
}

TEST(StepMovement, WallAcrossXRefusesOnlyDx) {
    // The wall's face is 1 cm beyond the body's +X side.
    const CollisionWorld world = world_of({box(0.31f, 0, -10, 1.3f, 3, 10)});
    const MoveState start{0.0f, 1.7f, 0.0f, 0.0f};
    const MoveState next = step_movement(start, command(BUTTON_RIGHT | BUTTON_FORWARD), world);
    EXPECT_EQ(next.x, start.x);
    // z keeps its full diagonal share; the refused x share is not moved onto z.
    EXPECT_NEAR(next.z - start.z, -WALK_STEP / std::sqrt(2.0f), 1e-6);
}

TEST(StepMovement, ClampsToTheWorldLimit) {
    const CollisionWorld world = world_of({});
    // Even with no input the pose is clamped: 780 becomes 773 and -790 becomes -773.
    const MoveState east = step_movement(MoveState{780.0f, 1.7f, -790.0f, 0.0f}, command(0), world);
    EXPECT_EQ(east.x, 773.0f);
    EXPECT_EQ(east.z, -773.0f);
}

TEST(StepMovement, LowObstaclesAreSteppedOver) {
    struct Case {
        const char* name;
        float top;
        bool blocks;
    };
    const Case cases[] = {
        {"top below feet + 0.35", 0.34f, false},
        {"top exactly at feet + 0.35", 0.35f, true},
    };
    for (const Case& c : cases) {
        // The body's side at 0.3 meets the box starting at 0.35 within one step. A box top equal
        // to feet + 0.35 blocks, while anything lower is stepped over.
        const CollisionWorld world = world_of({box(0.35f, 0, -1, 2, c.top, 1)});
        const MoveState next = step_movement(MoveState{0.0f, 1.7f, 0.0f, 0.0f}, command(BUTTON_RIGHT), world);
        EXPECT_EQ(next.x == 0.0f, c.blocks) << c.name;
    }
}

TEST(StepMovement, ClimbsOntoAFloorWithinReach) {
    CollisionWorld world = world_of({});
    add_piece_colliders(world, 1, {}, {flat(0.2f, 1, -1, 3, 1)});
    MoveState state{0.95f, 1.7f, 0.0f, 0.0f};
    // One step from 0.95 lands past the floor's edge at x 1. The feet start rising from 0 by
    // 18.126929 % of the 0.2 gap.
    state = step_movement(state, command(BUTTON_RIGHT), world);
    EXPECT_GT(state.x, 1.0f);
    EXPECT_EQ(state.feet, 0.2f * 0.18126929f) << "the first step eases towards the surface";
    // After 30 idle steps the remaining gap is 0.2 * 0.8187^30 ≈ 0.0005.
    for (int i = 0; i < 30; ++i) state = step_movement(state, command(0), world);
    EXPECT_NEAR(state.feet, 0.2f, 1e-3);
}

TEST(StepMovement, WalksUnderASurfaceOutOfReach) {
    CollisionWorld world = world_of({});
    // A surface 0.71 up is out of reach from feet at 0 and has no box, so the body walks under it
    // and the feet stay at 0.
    add_piece_colliders(world, 1, {}, {flat(0.71f, 1, -1, 3, 1)});
    MoveState state{0.9f, 1.7f, 0.0f, 0.0f};
    for (int i = 0; i < 10; ++i) state = step_movement(state, command(BUTTON_RIGHT), world);
    EXPECT_GT(state.x, 1.0f);
    EXPECT_EQ(state.feet, 0.0f);
}

// A body walks a slow circle of about 2000 commands: it climbs a rubble
// mound, slides along a wall, steps over a low kerb and onto a floor piece.
TEST(StepMovement, ReplayGivesTheSameBits) {
    CollisionWorld world = world_of({box(38.5f, 0, -30, 39.5f, 3, -14), box(32.0f, 0, 29.0f, 36.0f, 0.3f, 34.0f)},
                                    {Mound{4.3f, -11.7f, 3.0f, 1.0f, 4711, MoundKind::rubble}});
    add_piece_colliders(world, 1, {}, {flat(0.3f, 45, 0, 60, 8)});
    MoveState state{0.0f, 1.7f, 0.0f, 0.0f};
    float highest_feet = 0.0f;
    int slides = 0;
    for (int i = 0; i < 2000; ++i) {
        std::uint8_t buttons = BUTTON_FORWARD;
        // Sprint is switched on for every other block of 300 commands, and left is added for 5 of
        // every 97. Yaw grows by 37 each command, so the path curves.
        if ((i / 300) % 2 == 1) buttons |= BUTTON_SPRINT;
        if (i % 97 < 5) buttons |= BUTTON_LEFT;
        const MoveState next = step_movement(state, command(buttons, static_cast<std::uint16_t>(i * 37)), world);
        // A slide is a step whose x stayed put while the body still moved along z.
        if (next.x == state.x && moved(state, next) > 0.0f) ++slides;
        highest_feet = std::fmax(highest_feet, next.feet);
        state = next;
    }
    EXPECT_GT(highest_feet, 0.9f) << "the walk crosses the mound";
    EXPECT_GT(slides, 10) << "the walk slides along the wall";
    // Comparing raw bits means any change to the arithmetic, or to its order, in step_movement
    // shows up here, however small.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(state.x), 0xC04E8714u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(state.y), 0x3FD9999Au);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(state.z), 0xC15C11DDu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(state.feet), 0x00000002u);
}

}  // namespace
}  // namespace ilvo
