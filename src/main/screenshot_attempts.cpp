/*
 * Counts the passes in a row whose screenshot frame drew nothing, and gives up with an error on
 * the SCREENSHOT_ATTEMPTS-th miss.
 */
#include "main/screenshot_attempts.h"

#include <fmt/format.h>

namespace ilvo {

Result<bool> screenshot_taken(ScreenshotAttempts& attempts, bool drawn) {
    if (drawn) return true;
    attempts.missed += 1;
    if (attempts.missed < SCREENSHOT_ATTEMPTS) return false;
    return Error{
        fmt::format("screenshot not taken: the swapchain was out of date on {} frames in a row", attempts.missed)};
}

}  // namespace ilvo
