/*
 * Tests the fixed-step frame timing and the window and network text built from frame figures.
 * Frame times feed a step accumulator, and whole simulation steps are drained from it until none
 * is due. The network clock sees the uncapped elapsed time. The camera blends the last two poses
 * by the fraction of a step still owed. The title rate is counted over whole seconds.
 */
#include "main/frame_text.h"
#include "main/frame_timing.h"
#include "net/link_figures.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ilvo {
namespace {

// Steps run by `passes` passes at a steady frame time.
struct StepCount {
    int steps = 0;
    int idle_passes = 0;  // passes that ran no step
};

// Starts at time 0 with an empty accumulator. Each pass adds one frame time and then drains every
// due step, so leftover time carries into later passes.
StepCount run_passes(int passes, double frame_time) {
    StepAccumulator steps;
    StepCount count;
    double now = 0.0;
    for (int p = 0; p < passes; ++p) {
        const double previous = now;
        now += frame_time;
        add_frame_time(steps, now, previous);
        int ran = 0;
        while (take_step(steps)) ++ran;
        count.steps += ran;
        if (ran == 0) ++count.idle_passes;
    }
    return count;
}

TEST(FrameTiming, SimulationRateDoesNotFollowTheFrameRate) {
    // 300 passes of 1/30 s make 10 s. The 600 expected steps mean 60 steps a second, two per pass.
    const StepCount at_30 = run_passes(300, 1.0 / 30.0);
    EXPECT_NEAR(at_30.steps, 600, 1) << "two steps per pass at 30 fps";
    // 1440 passes of 1/144 s are also 10 s. A step spans more than two passes here, so most passes
    // drain nothing.
    const StepCount at_144 = run_passes(1440, 1.0 / 144.0);
    EXPECT_NEAR(at_144.steps, 600, 1);
    EXPECT_GT(at_144.idle_passes, 1440 / 2) << "at 144 fps most passes run no step";
}

TEST(FrameTiming, StallsAreCapped) {
    struct Case {
        const char* name;
        float owed;
        double elapsed;
        float dt;
        int steps;
    };
    // Traced at 60 steps a second: 5 s is counted as 0.1 s, giving 6 steps. 0.2 owed plus 0.1 is
    // 0.3, carried as 0.25, giving 15 steps. 0.01 s is under one step, giving 0 steps.
    const Case cases[] = {
        {"a long frame counts as 0.1 s", 0.0f, 5.0, 0.1f, 6},
        {"at most 0.25 s is carried", 0.2f, 0.1, 0.1f, 15},
        {"a short frame", 0.0f, 0.01, 0.01f, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with `owed` already in the accumulator and a frame ending `elapsed`
        // after time 10.
        StepAccumulator steps{c.owed};
        EXPECT_EQ(add_frame_time(steps, 10.0 + c.elapsed, 10.0), c.dt) << c.name;
        int ran = 0;
        while (take_step(steps)) ++ran;
        EXPECT_EQ(ran, c.steps) << c.name;
    }
}

TEST(FrameTiming, TheNetworkSeesTheRealFrameTime) {
    const struct {
        const char* name;
        double elapsed;
        Duration step;
    } cases[] = {
        {"a frame at 60 fps", 0.015625, std::chrono::microseconds(15625)},
        {"a frame at 2 fps, longer than the capped frame time", 0.5, std::chrono::milliseconds(500)},
        {"a stall of three seconds", 3.0, std::chrono::seconds(3)},
    };
    // Unlike add_frame_time, no cap applies: a 3 s stall stays 3 s.
    for (const auto& c : cases) EXPECT_EQ(network_step(10.0 + c.elapsed, 10.0), c.step) << c.name;
}

// At 2 fps with 1000 bytes a frame the link carries 2000 bytes a second;
// windows timed on the capped 0.1 s frames would read five times that.
TEST(FrameTiming, ByteRatesAtTwoFramesASecondAreTheRealOnes) {
    LinkFigures figures(Duration{});
    Duration layer_time{};
    double now = 100.0;
    for (int frame = 0; frame < 10; ++frame) {
        const double previous = now;
        now += 0.5;
        // Ten 0.5 s frames add up to 5 s of layer time for 10000 bytes.
        layer_time += network_step(now, previous);
        figures.count_received(1000);
        figures.advance(layer_time, 0, 0);
    }
    EXPECT_EQ(figures.stats(0.0).bytes_received_per_second, 2000.0);
}

TEST(FrameTiming, CameraBlendsTheLastTwoPoses) {
    const MoveState previous{0, 2, 10, 0.3f};
    const MoveState current{1, 4, 12, 2.3f};
    // A quarter of a step still owed gives a blend factor of 0.25.
    const StepAccumulator quarter{SIM_STEP * 0.25f};
    EXPECT_FLOAT_EQ(blend_factor(quarter), 0.25f);
    // Each axis moves a quarter of the way: x goes 0 to 0.25, y goes 2 to 2.5, z goes 10 to 10.5.
    const Vec3 eye = blend_eye(previous, current, 0.25f);
    EXPECT_FLOAT_EQ(eye.x, 0.25f);
    EXPECT_FLOAT_EQ(eye.y, 2.5f);
    EXPECT_FLOAT_EQ(eye.z, 10.5f);
}

TEST(FrameTiming, TitleRateOverWholeSeconds) {
    TitleClock clock{.last_refresh = 100.0};
    EXPECT_EQ(count_frame(clock, 100.4), std::nullopt);
    EXPECT_EQ(count_frame(clock, 100.8), std::nullopt);
    // Three frames counted since 100.0, with 101.5 at least a second later, give 3 / 1.5 = 2.0.
    // The count then resets and the refresh moves to 101.5.
    EXPECT_EQ(count_frame(clock, 101.5), 2.0) << "three frames in 1.5 s";
    EXPECT_EQ(clock.frames, 0u);
    EXPECT_EQ(count_frame(clock, 102.0), std::nullopt) << "the next second starts at the refresh";
}

TEST(FrameText, TitleOfflineAndOnline) {
    const TitleFigures figures{.width = 1920,
                               .height = 1080,
                               .frame_rate = 59.94,
                               .draws = 812,
                               .camera = {12.345f, 1.7f, -40.06f},
                               .noclip = true};
    // Rate and position are rounded to one decimal: 59.94 becomes 59.9 and -40.06 becomes -40.1.
    EXPECT_EQ(window_title(figures, std::nullopt),
              "Ilvo World - 1920x1080 MSAA 4x FIFO - 59.9 fps - 812 draws - pos 12.3 1.7 -40.1 [noclip]");
    const OnlineFigures online{.remote_players = 3,
                               .stats = {.ping_ms = 12.4,
                                         .packet_loss = 0.0123,
                                         .received_kbps = 96.6,
                                         .sent_kbps = 20.2,
                                         .snapshots_per_second = 30.04,
                                         .interpolation_delay_ms = 66.7,
                                         .mispredictions = 2,
                                         .decode_failures = 1}};
    TitleFigures walking = figures;
    walking.noclip = false;
    // The title counts the local player with the 3 remote ones. Ping, traffic and delay are
    // rounded to whole numbers, and loss 0.0123 reads as 1.2%.
    EXPECT_EQ(window_title(walking, online),
              "Ilvo World - 1920x1080 MSAA 4x FIFO - 59.9 fps - 812 draws - pos 12.3 1.7 -40.1 - online: 4 players, "
              "ping 12 ms, loss 1.2%, in 97 kbit/s, interp 67 ms");
    // Here only the 3 remote players are counted, and the sent rate and error counts also appear.
    EXPECT_EQ(net_stats_line(59.94, 812, online),
              "[net] 59.9 fps, 812 draws | 3 players visible | ping 12 ms | loss 1.2% | in 97 kbit/s out 20 kbit/s | "
              "30.0 snapshots/s | interp 67 ms | mispredictions 2 | decode failures 1");
}

}  // namespace
}  // namespace ilvo
