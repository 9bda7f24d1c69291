#pragma once
// A screenshot frame whose acquire finds the swapchain out of date draws
// nothing and saves no file: the shot is tried again on the next passes, a
// few times, and a run asked for a screenshot never ends as a success
// without its file.

#include <cstdint>

#include "common/result.h"

namespace ilvo {

// Passes in a row that may draw nothing before the run gives up: a rebuild
// after a resize or a mode change settles within a pass or two.
constexpr std::uint32_t SCREENSHOT_ATTEMPTS = 5;

struct ScreenshotAttempts {
    std::uint32_t missed = 0;  // passes in a row that carried the path and drew nothing
};

// After a pass that carried the screenshot path: true once that frame was
// drawn (the file is saved), false to try again on the next pass, and an
// error once SCREENSHOT_ATTEMPTS passes have drawn nothing.
Result<bool> screenshot_taken(ScreenshotAttempts& attempts, bool drawn);

}  // namespace ilvo
