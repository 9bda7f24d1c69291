#pragma once
// What every part of the heads-up display lays out against: the frame's
// size in pixels and the mouse in the same pixels.

#include "ui/input_snapshot.h"

namespace ilvo {

struct HudFrame {
    float width = 0.0f;  // W, the swapchain's extent
    float height = 0.0f;
    float mouse_x = 0.0f;
    float mouse_y = 0.0f;
};

// The cursor scaled from window coordinates to the frame's pixels by
// W / window width (by 1 for a window narrower than one unit).
HudFrame hud_frame(const InputSnapshot& input, float width, float height);

}  // namespace ilvo
