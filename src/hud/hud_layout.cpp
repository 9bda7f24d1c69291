/*
 * Maps the cursor from window coordinates into the frame's pixels.
 */
#include "hud/hud_layout.h"

namespace ilvo {

HudFrame hud_frame(const InputSnapshot& input, float width, float height) {
    const float window_width = static_cast<float>(input.window_width);
    // The width ratio scales both axes: a 2560-wide frame in a 1280-wide window maps cursor (300,
    // 200) to (600, 400).
    const float scale = window_width < 1.0f ? 1.0f : width / window_width;
    return HudFrame{width, height, static_cast<float>(input.cursor_x) * scale,
                    static_cast<float>(input.cursor_y) * scale};
}

}  // namespace ilvo
