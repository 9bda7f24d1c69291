#pragma once
// What a frame does when acquire or present reports that the swapchain no
// longer matches the surface. Rebuilding the swapchain is the only retry the
// game makes.

#include "swapchain/surface_choice.h"

namespace ilvo {

enum class SurfaceStatus { current, suboptimal, out_of_date };

enum class AcquireAction {
    draw,              // the image is usable, even when suboptimal
    rebuild_and_skip,  // out of date: rebuild the swapchain, draw nothing this frame
};

AcquireAction action_after_acquire(SurfaceStatus status);

// After a present (the frame was already submitted): rebuild when the
// present reported the swapchain suboptimal or out of date, or when the
// window's framebuffer is no longer the size the swapchain was made for. Not
// every driver reports a resize (lavapipe on X11 presents on at the old size).
bool rebuild_after_present(SurfaceStatus status, Extent made_for, Extent framebuffer_now);

}  // namespace ilvo
