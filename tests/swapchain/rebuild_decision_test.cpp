#include "swapchain/rebuild_decision.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

TEST(RebuildDecision, AfterAcquireAndPresent) {
    struct Case {
        const char* name;
        SurfaceStatus status;
        AcquireAction after_acquire;
        bool rebuild_after_present;
    };
    const Case cases[] = {
        {"current: draw, keep the swapchain", SurfaceStatus::current, AcquireAction::draw, false},
        {"suboptimal: the acquired image is drawn; rebuilt after presenting", SurfaceStatus::suboptimal,
         AcquireAction::draw, true},
        {"out of date: skip the frame and rebuild", SurfaceStatus::out_of_date, AcquireAction::rebuild_and_skip,
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(action_after_acquire(c.status), c.after_acquire) << c.name;
        EXPECT_EQ(rebuild_after_present(c.status), c.rebuild_after_present) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
