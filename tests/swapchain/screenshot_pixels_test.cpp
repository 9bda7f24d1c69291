/*
 * Checks that screenshot pixels are put into RGBA order in place: the first and third byte of each
 * pixel are swapped for the blue-first formats, and alpha is set to 255 whatever the format.
 */
#include "swapchain/screenshot_pixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "swapchain/surface_choice.h"

namespace ilvo {
namespace {

TEST(ScreenshotPixels, ChannelOrderAndAlpha) {
    // Two pixels as stored: a pure red one and a mixed one, alpha not 255.
    const std::vector<std::uint8_t> stored{0, 0, 255, 0, 10, 20, 30, 40};
    struct Case {
        const char* name;
        std::uint32_t format;
        std::vector<std::uint8_t> expected;
    };
    // For the B8G8R8A8 formats the stored 10, 20, 30, 40 become 30, 20, 10, 255; for R8G8B8A8 only
    // the alpha byte changes, 40 becoming 255.
    const Case cases[] = {
        {"B8G8R8A8_SRGB: blue and red swapped", FORMAT_B8G8R8A8_SRGB, {255, 0, 0, 255, 30, 20, 10, 255}},
        {"B8G8R8A8_UNORM: blue and red swapped", FORMAT_B8G8R8A8_UNORM, {255, 0, 0, 255, 30, 20, 10, 255}},
        {"R8G8B8A8_SRGB: no bytes swapped", FORMAT_R8G8B8A8_SRGB, {0, 0, 255, 255, 10, 20, 30, 255}},
        {"R8G8B8A8_UNORM: no bytes swapped", FORMAT_R8G8B8A8_UNORM, {0, 0, 255, 255, 10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels = stored;
        to_screenshot_pixels(pixels, c.format);
        EXPECT_EQ(pixels, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
