/*
 * Checks the client camera: how yaw and pitch are packed into the integers of an input command,
 * which held keys set which command buttons, how mouse motion turns the camera and clamps pitch,
 * how F toggles noclip once per press, the forward and right vectors from the angles, and free
 * flight. The helpers build input snapshots holding given keys or a cursor position.
 */
#include "main/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace ilvo {
namespace {

// Marks each given key code as held; every other key stays released.
InputSnapshot holding(std::initializer_list<int> keys) {
    InputSnapshot input;
    for (const int key : keys) input.keys_held.set(static_cast<std::size_t>(key));
    return input;
}

InputSnapshot cursor_at(double x, double y) {
    InputSnapshot input;
    input.cursor_x = x;
    input.cursor_y = y;
    return input;
}

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

// A full turn maps onto 0 to 65535 and wraps, so a quarter turn gives 16384. -0.1 rad is about
// 1043 steps short of a turn, so 64493; 100 rad is 15.9155 turns and the 0.9155 left gives 59998.
// A value that rounds up to 65536 becomes 0, and NaN gives 0.
TEST(Camera, YawQuantisation) {
    constexpr float tau = 6.2831855f;
    struct Case {
        const char* what;
        float yaw;
        std::uint16_t quantised;
    };
    const Case cases[] = {
        {"zero", 0.0f, 0},
        {"a small negative yaw wraps to the top of the range", -0.1f, 64493},
        {"a quarter turn", 1.5707964f, 16384},
        {"a half turn", 3.1415927f, 32768},
        {"exactly a full turn", tau, 0},
        {"a hair below a full turn rounds to a full turn, which is 0", std::nextafter(tau, 0.0f), 0},
        {"a tiny negative yaw", -1e-7f, 0},
        {"several turns", 100.0f, 59998},
        {"more than a turn the other way", -7.0f, 58059},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(quantize_yaw(c.yaw), c.quantised) << c.what;
}

// Pitch is held within 1.55 either way before packing, which gives 32333; in between the scale is
// about 20860 per radian, so 0.5 gives 10430 and -0.25 gives -5215.
TEST(Camera, PitchQuantisation) {
    struct Case {
        const char* what;
        float pitch;
        std::int16_t quantised;
    };
    const Case cases[] = {
        {"level", 0.0f, 0},
        {"above the limit is sent as the limit", 1.6f, 32333},
        {"the limit itself", 1.55f, 32333},
        {"below the lower limit", -1.6f, -32333},
        {"a little up", 0.5f, 10430},
        {"a little down", -0.25f, -5215},
        {"far beyond the limit", 1e30f, 32333},
    };
    for (const Case& c : cases) EXPECT_EQ(quantize_pitch(c.pitch), c.quantised) << c.what;
}

// From the cases: W is 1 and S is 2, A and D together are 12, and left Shift adds 16, so all five
// give 31. Opposite keys are both sent as held, not cancelled.
TEST(Camera, CommandButtonsFromHeldKeys) {
    struct Case {
        const char* what;
        InputSnapshot input;
        std::uint8_t buttons;
    };
    const Case cases[] = {
        {"nothing held", holding({}), 0},
        {"forward and back together", holding({KEY_W, KEY_S}), 3},
        {"left and right", holding({KEY_A, KEY_D}), 12},
        {"left Shift sprints", holding({KEY_W, KEY_LEFT_SHIFT}), 17},
        {"right Shift does not sprint", holding({KEY_W, KEY_RIGHT_SHIFT}), 1},
        {"everything", holding({KEY_W, KEY_S, KEY_A, KEY_D, KEY_LEFT_SHIFT}), 31},
        {"other keys send nothing", holding({KEY_F, KEY_SPACE, KEY_LEFT_CONTROL}), 0},
    };
    CameraController camera;
    // These angles pack to 64493 and 10430, as in the tests above, and every command carries them.
    camera.yaw = -0.1f;
    camera.pitch = 0.5f;
    for (const Case& c : cases) {
        const InputCommand command = sample_input_command(camera, c.input);
        EXPECT_EQ(command.buttons, c.buttons) << c.what;
        EXPECT_EQ(command.yaw, 64493) << c.what;
        EXPECT_EQ(command.pitch, 10430) << c.what;
    }
}

// Even with every bit set, codes outside 0 to KEY_CODE_COUNT - 1 read as not held.
TEST(Camera, UnknownKeyCodesAreNeverHeld) {
    InputSnapshot input;
    input.keys_held.set();
    EXPECT_FALSE(input.key_held(-1));
    EXPECT_FALSE(input.key_held(KEY_CODE_COUNT));
    EXPECT_TRUE(input.key_held(KEY_CODE_COUNT - 1));
}

// While first_mouse is set a call only records the cursor, so a jump in position when the cursor
// is captured does not turn the camera. After that each pixel turns 0.0022 rad; moving right
// raises yaw and moving up, as y falls, raises pitch.
TEST(Camera, FirstMouseLookOnlyTakesItsReference) {
    CameraController camera;
    camera.yaw = 0.3f;
    camera.pitch = 0.1f;
    mouse_look(camera, cursor_at(812.0, -455.0));
    EXPECT_EQ(camera.yaw, 0.3f);
    EXPECT_EQ(camera.pitch, 0.1f);
    EXPECT_FALSE(camera.first_mouse);

    mouse_look(camera, cursor_at(822.0, -460.0));  // 10 right, 5 up
    EXPECT_FLOAT_EQ(camera.yaw, 0.3f + 10.0f * 0.0022f);
    EXPECT_FLOAT_EQ(camera.pitch, 0.1f + 5.0f * 0.0022f);

    camera.first_mouse = true;  // the cursor was captured again after a panel
    mouse_look(camera, cursor_at(0.0, 0.0));
    EXPECT_FLOAT_EQ(camera.yaw, 0.3f + 10.0f * 0.0022f);
}

// 10000 pixels is 22 rad of pitch, cut to PITCH_LIMIT either way, while the yaw keeps the full 1e6
// times 0.0022, 2200 rad.
TEST(Camera, MouseLookKeepsThePitchWithinTheLimit) {
    CameraController camera;
    mouse_look(camera, cursor_at(0.0, 0.0));
    mouse_look(camera, cursor_at(0.0, -10000.0));
    EXPECT_EQ(camera.pitch, PITCH_LIMIT);
    mouse_look(camera, cursor_at(0.0, 10000.0));
    EXPECT_EQ(camera.pitch, -PITCH_LIMIT);
    mouse_look(camera, cursor_at(1e6, 10000.0));
    EXPECT_FLOAT_EQ(camera.yaw, 2200.0f);  // the yaw is not wrapped
}

// The flip happens only on the frame F goes from released to held; holding it leaves noclip alone
// until a release and a new press.
TEST(Camera, NoclipFlipsOncePerPressOfF) {
    CameraController camera;
    const InputSnapshot f_down = holding({KEY_F});
    const InputSnapshot f_up = holding({});
    struct Step {
        const InputSnapshot* input;
        bool flipped;
        bool noclip;
    };
    const Step steps[] = {
        {&f_down, true, true}, {&f_down, false, true}, {&f_down, false, true},
        {&f_up, false, true},  {&f_down, true, false}, {&f_up, false, false},
    };
    int frame = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(toggle_noclip(camera, *step.input), step.flipped) << "frame " << frame;
        EXPECT_EQ(camera.noclip, step.noclip) << "frame " << frame;
        ++frame;
    }
}

// At yaw 0 forward is -Z and right is +X; a pitch of a quarter turn points straight up.
TEST(Camera, DirectionsFromTheAngles) {
    const Vec3 ahead = forward_direction(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(ahead.x, 0.0f);
    EXPECT_FLOAT_EQ(ahead.z, -1.0f);
    const Vec3 turned = forward_direction(1.5707964f, 0.0f);  // growing yaw turns towards +X
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-6f);
    EXPECT_NEAR(forward_direction(0.0f, 1.5707964f).y, 1.0f, 1e-6f);
    const Vec3 right = right_direction(0.0f);
    EXPECT_EQ(right.x, 1.0f);
    EXPECT_EQ(right.z, 0.0f);
}

// The move is dt times the speed along the sum of the held directions, normalised, so two keys are
// no faster than one: half a second forward goes FLY_SPEED times 0.5. Forward follows the pitch,
// Space and left Control move straight up and down, and opposite keys cancel to no move.
TEST(Camera, FreeFlight) {
    constexpr float dt = 0.5f;
    struct Case {
        const char* what;
        InputSnapshot input;
        float pitch;
        float distance;  // expected length of the move
        Vec3 direction;  // expected unit direction, when it moves
    };
    const float diagonal = std::sqrt(0.5f);
    const Case cases[] = {
        {"forward", holding({KEY_W}), 0.0f, FLY_SPEED * dt, {0.0f, 0.0f, -1.0f}},
        {"diagonally no faster", holding({KEY_W, KEY_D}), 0.0f, FLY_SPEED * dt, {diagonal, 0.0f, -diagonal}},
        {"left Shift flies fast", holding({KEY_A, KEY_LEFT_SHIFT}), 0.0f, FLY_SPEED_FAST * dt, {-1.0f, 0.0f, 0.0f}},
        {"right Shift does not", holding({KEY_A, KEY_RIGHT_SHIFT}), 0.0f, FLY_SPEED * dt, {-1.0f, 0.0f, 0.0f}},
        {"Space rises", holding({KEY_SPACE}), 0.0f, FLY_SPEED * dt, {0.0f, 1.0f, 0.0f}},
        {"left Control sinks", holding({KEY_LEFT_CONTROL}), 0.0f, FLY_SPEED * dt, {0.0f, -1.0f, 0.0f}},
        {"forward while looking up climbs",
         holding({KEY_W}),
         0.5f,
         FLY_SPEED * dt,
         {0.0f, std::sin(0.5f), -std::cos(0.5f)}},
        {"opposite keys cancel", holding({KEY_W, KEY_S, KEY_LEFT_SHIFT}), 0.0f, 0.0f, {}},
        {"no keys", holding({}), 0.0f, 0.0f, {}},
    };
    for (const Case& c : cases) {
        CameraController camera;
        camera.position = {10.0f, 20.0f, 30.0f};
        camera.pitch = c.pitch;
        fly_camera(camera, c.input, dt);
        const Vec3 moved = camera.position - Vec3{10.0f, 20.0f, 30.0f};
        EXPECT_NEAR(length(moved), c.distance, 1e-4f) << c.what;
        // The direction is checked only when the camera moved, since dividing by a zero distance
        // would give NaN.
        if (c.distance > 0.0f) {
            EXPECT_NEAR(moved.x / c.distance, c.direction.x, 1e-4f) << c.what;
            EXPECT_NEAR(moved.y / c.distance, c.direction.y, 1e-4f) << c.what;
            EXPECT_NEAR(moved.z / c.distance, c.direction.z, 1e-4f) << c.what;
        }
    }
}

}  // namespace
}  // namespace ilvo
