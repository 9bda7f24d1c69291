/*
 * An acquire that is out of date means rebuild and skip the frame. A present means rebuild on any
 * status but current, or on a size change.
 */
#include "swapchain/rebuild_decision.h"

namespace ilvo {

AcquireAction action_after_acquire(SurfaceStatus status) {
    return status == SurfaceStatus::out_of_date ? AcquireAction::rebuild_and_skip : AcquireAction::draw;
}

bool rebuild_after_present(SurfaceStatus status, Extent made_for, Extent framebuffer_now) {
    return status != SurfaceStatus::current || framebuffer_now != made_for;
}

}  // namespace ilvo
