#include "swapchain/rebuild_decision.h"

namespace ilvo {

AcquireAction action_after_acquire(SurfaceStatus status) {
    return status == SurfaceStatus::out_of_date ? AcquireAction::rebuild_and_skip : AcquireAction::draw;
}

bool rebuild_after_present(SurfaceStatus status) { return status != SurfaceStatus::current; }

}  // namespace ilvo
