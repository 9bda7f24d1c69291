/*
 * Checks the two swapchain decisions around a frame: what to do with an acquired image given the
 * surface status, and whether to rebuild after presenting, given that status and the framebuffer
 * size now compared with the extent the swapchain was built with.
 */
#include "swapchain/rebuild_decision.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

TEST(RebuildDecision, AfterAcquire) {
    struct Case {
        const char* name;
        SurfaceStatus status;
        AcquireAction action;
    };
    const Case cases[] = {
        {"current: draw", SurfaceStatus::current, AcquireAction::draw},
        {"suboptimal: the acquired image is still drawn", SurfaceStatus::suboptimal, AcquireAction::draw},
        {"out of date: skip the frame and rebuild", SurfaceStatus::out_of_date, AcquireAction::rebuild_and_skip},
    };
    for (const Case& c : cases) EXPECT_EQ(action_after_acquire(c.status), c.action) << c.name;
}

TEST(RebuildDecision, AfterPresent) {
    const Extent full{1920, 1080};
    struct Case {
        const char* name;
        SurfaceStatus status;
        Extent framebuffer_now;
        bool rebuild;
    };
    // Any status other than current rebuilds; with current, a framebuffer differing from 1920 x
    // 1080 in either axis rebuilds too, including 0 x 0 while minimised.
    const Case cases[] = {
        {"current, same size: keep the swapchain", SurfaceStatus::current, full, false},
        {"suboptimal", SurfaceStatus::suboptimal, full, true},
        {"out of date", SurfaceStatus::out_of_date, full, true},
        {"the window was resized but the driver said nothing", SurfaceStatus::current, {1280, 720}, true},
        {"only the height changed", SurfaceStatus::current, {1920, 1000}, true},
        {"minimised: rebuilt, which waits for a size", SurfaceStatus::current, {0, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rebuild_after_present(c.status, full, c.framebuffer_now), c.rebuild) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
