#include "main/screenshot_attempts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

// What the loop does after each pass that carried the path: "taken" ends
// the run without error, "again" tries on the next pass, else the error.
std::vector<std::string> outcomes(const std::vector<bool>& drawn) {
    ScreenshotAttempts attempts;
    std::vector<std::string> seen;
    for (const bool frame_drawn : drawn) {
        const Result<bool> taken = screenshot_taken(attempts, frame_drawn);
        seen.push_back(!taken ? taken.error() : *taken ? "taken" : "again");
        if (!taken || *taken) break;
    }
    return seen;
}

TEST(ScreenshotAttempts, AnOutOfDateFrameIsTriedAgainAndNeverEndsAsASuccess) {
    const std::string gave_up = "screenshot not taken: the swapchain was out of date on 5 frames in a row";
    const struct {
        const char* name;
        std::vector<bool> drawn;
        std::vector<std::string> outcomes;
    } cases[] = {
        {"drawn at once", {true}, {"taken"}},
        {"out of date once, then drawn", {false, true}, {"again", "taken"}},
        {"drawn on the last attempt", {false, false, false, false, true}, {"again", "again", "again", "again", "taken"}},
        {"never drawn", {false, false, false, false, false, true}, {"again", "again", "again", "again", gave_up}},
    };
    for (const auto& c : cases) EXPECT_EQ(outcomes(c.drawn), c.outcomes) << c.name;
}

}  // namespace
}  // namespace ilvo
