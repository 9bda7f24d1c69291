/*
 * Checks the bot wandering logic: first_wander_state seeds a per-slot random stream and draws a
 * first waypoint, and npc_wander_step advances that state by one tick, returning the next state as
 * .first and the input command to send as .second. A slot 0 bot built at the origin has a known
 * next draw. The arrival and stuck tests detect a redraw by comparing against that draw or by
 * watching rng change, since each draw advances the stream. Expected floats are compared exactly,
 * so any change to the seeding or the drawing shifts them.
 */
#include "server/movement/wander.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ilvo {
namespace {

// Float pi, so loop bounds and cases stay in the same type as the state's yaw.
constexpr float PI = std::numbers::pi_v<float>;

// A pose at the given x and z with y 1.7; the stuck test reads that 1.7 back through
// state.check.y.
MoveState standing_at(float x, float z) { return MoveState{x, 1.7f, z, 0.0f}; }

TEST(FirstWanderState, EachSlotHasItsOwnFixedFirstWaypoint) {
    struct Case {
        const char* what;
        std::uint16_t slot;
        std::uint64_t rng;
        float x;
        float z;
        bool sprint;
    };
    // The seed is slot × 7919 XOR 0x9e3779b9, taken as the stream's state.
    const Case cases[] = {
        {"slot 0: along the street line z = -375", 0, 0xea155d46473e7cc8ull, 164.77532958984375f, -375.03076171875f,
         false},
        {"slot 1", 1, 0x77ecd3c47eed2bf1ull, -275.3698425292969f, -257.6076354980469f, false},
        {"slot 4: on the line x = 275, sprinting", 4, 0x0adf719d54f803e4ull, 275.66973876953125f, 314.7214660644531f,
         true},
        {"slot 215, the last a bot can hold", 215, 0x85279cabd42348f3ull, -203.05763244628906f, 274.73773193359375f,
         false},
    };
    for (const Case& c : cases) {
        // The spawn is the same for every case, so the differences in rng and waypoint come from
        // the slot alone.
        const MoveState spawn = standing_at(10.0f, -20.0f);
        const WanderState state = first_wander_state(c.slot, spawn);
        EXPECT_EQ(state.rng, c.rng) << c.what;
        EXPECT_EQ(state.waypoint.x, c.x) << c.what;
        EXPECT_EQ(state.waypoint.y, 0.0f) << c.what;
        EXPECT_EQ(state.waypoint.z, c.z) << c.what;
        EXPECT_EQ(state.sprint, c.sprint) << c.what;
        EXPECT_EQ(state.yaw, 0.0f) << c.what;
        // The stuck-test reference starts at the spawn with a zero tick count, so the first test
        // measures movement from where the bot appeared.
        EXPECT_EQ(state.check.x, spawn.x) << c.what;
        EXPECT_EQ(state.check.y, spawn.y) << c.what;
        EXPECT_EQ(state.check.z, spawn.z) << c.what;
        EXPECT_EQ(state.ticks_since_check, 0) << c.what;
    }
}

// A bot of slot 0 whose next draw is known: -174.15784, 293.67654, walking.
WanderState slot_zero_bot() { return first_wander_state(0, standing_at(0.0f, 0.0f)); }

TEST(NpcWanderStep, AnArrivedBotDrawsItsNextWaypointFromItsStream) {
    struct Case {
        const char* what;
        float offset;  // from the waypoint, along x
        bool redrawn;
    };
    const Case cases[] = {
        {"standing on it", 0.0f, true},
        {"just inside 1.5 m", 1.49f, true},
        {"at 1.5 m: not yet", 1.5f, false},
    };
    for (const Case& c : cases) {
        const WanderState state = slot_zero_bot();
        // The pose stands 1.7 m above the waypoint's y of 0, which alone would exceed 1.5 m, so
        // redrawing at offset 0 expects arrival to be measured in x and z only.
        const MoveState pose = standing_at(state.waypoint.x + c.offset, state.waypoint.z);
        const WanderState next = npc_wander_step(state, pose).first;
        if (c.redrawn) {
            EXPECT_EQ(next.rng, 0xe7a6d55754041b9bull) << c.what;
            EXPECT_EQ(next.waypoint.x, -174.1578369140625f) << c.what;
            EXPECT_EQ(next.waypoint.z, 293.6765441894531f) << c.what;
        } else {
            EXPECT_EQ(next.rng, state.rng) << c.what;
            EXPECT_EQ(next.waypoint.x, state.waypoint.x) << c.what;
        }
    }
}

TEST(NpcWanderStep, TheStuckTestRunsEvery90Ticks) {
    struct Case {
        const char* what;
        float moved;  // since the last test, along x
        bool redrawn;
    };
    const Case cases[] = {
        {"barely moved: stuck", 0.59f, true},
        {"moved 0.6 m: walking", 0.6f, false},
    };
    for (const Case& c : cases) {
        WanderState state = slot_zero_bot();
        state.check = Vec3{0.0f, 1.7f, 0.0f};
        // At 89 the step's increment reaches 90 and the test runs; both cases then reset the count
        // to 0 and move the reference to the current pose.
        state.ticks_since_check = 89;
        const WanderState next = npc_wander_step(state, standing_at(c.moved, 0.0f)).first;
        EXPECT_EQ(next.rng != state.rng, c.redrawn) << c.what;
        EXPECT_EQ(next.ticks_since_check, 0) << c.what;
        EXPECT_EQ(next.check.x, c.moved) << c.what;
        EXPECT_EQ(next.check.y, 1.7f) << c.what;
    }

    // At 88 the step only counts up to 89: no stuck test and so no redraw, though the bot has not
    // moved.
    WanderState early = slot_zero_bot();
    early.ticks_since_check = 88;
    const WanderState next = npc_wander_step(early, standing_at(0.0f, 0.0f)).first;
    EXPECT_EQ(next.ticks_since_check, 89) << "no test before the 90th tick";
    EXPECT_EQ(next.rng, early.rng);
}

TEST(NpcWanderStep, TurnsAtMostAHundredthOfATurnAndAHalfPerTick) {
    WanderState state = slot_zero_bot();
    state.waypoint = Vec3{0.0f, 0.0f, 100.0f};  // straight behind: yaw 0 looks along -Z
    MoveState pose = standing_at(0.0f, 0.0f);
    int ticks = 0;
    // Stops when the yaw is within 1e-4 of half a turn; the 100-tick cap makes a turn that never
    // finishes fail on the count instead of looping forever.
    while (std::fabs(state.yaw) < PI - 1e-4f && ticks < 100) {
        const float before = state.yaw;
        state = npc_wander_step(state, pose).first;
        EXPECT_LE(std::fabs(state.yaw - before), 0.05f + 1e-6f);
        ++ticks;
    }
    // At 0.05 rad per tick, 62 ticks reach 3.1 rad and leave 0.0416, so the 63rd tick lands on pi.
    EXPECT_EQ(ticks, 63);
}

TEST(NpcWanderStep, CommandsWalkOrSprintForwardAtTheFacing) {
    struct Case {
        const char* what;
        bool sprint;
        float yaw;
        std::uint8_t buttons;
        std::uint16_t wire_yaw;
    };
    // Buttons are 1 for walking and 17 for sprinting, so sprint adds 16. The wire yaw maps a turn
    // onto 65536 steps: pi/2 gives 16384, -pi/2 wraps to 65536 - 16384 = 49152, and a yaw that
    // rounds to 65536 wraps to 0.
    const Case cases[] = {
        {"walking, facing -Z", false, 0.0f, 1, 0},
        {"sprinting, a quarter turn", true, PI / 2.0f, 17, 16384},
        {"a yaw just below a whole turn rounds to 65536 and is sent as 0", false, 2.0f * PI - 1e-5f, 1, 0},
        {"an unwrapped negative yaw", false, -PI / 2.0f, 1, 49152},
    };
    for (const Case& c : cases) {
        WanderState state = slot_zero_bot();
        state.sprint = c.sprint;
        state.yaw = c.yaw;
        // The waypoint lies where the bot already looks, so it does not turn.
        state.waypoint = Vec3{std::sin(c.yaw) * 100.0f, 0.0f, -std::cos(c.yaw) * 100.0f};
        const InputCommand command = npc_wander_step(state, standing_at(0.0f, 0.0f)).second;
        EXPECT_EQ(command.buttons, c.buttons) << c.what;
        EXPECT_EQ(command.yaw, c.wire_yaw) << c.what;
        EXPECT_EQ(command.pitch, 0) << c.what;
    }
}

}  // namespace
}  // namespace ilvo
