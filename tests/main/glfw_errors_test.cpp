/*
 * Checks how weigh_glfw_error sorts a GLFW error code and its description into ignored, reported
 * or fatal, running one table of cases through a loop.
 */
#include "main/glfw_errors.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace ilvo {
namespace {

TEST(GlfwErrors, AnUnavailableWindowOperationDoesNotEndTheGame) {
    constexpr int FEATURE_UNAVAILABLE = 0x0001000C;  // GLFW 3.4's code, unknown to 3.3
    // Each case carries a name, and the loop streams it into the failed expectation, so a failure
    // names its row.
    const struct {
        const char* name;
        int code;
        const char* description;
        GlfwErrorWeight weight;
    } cases[] = {
        {"a feature the platform lacks", FEATURE_UNAVAILABLE, "Wayland: The platform does not support setting the icon",
         GlfwErrorWeight::ignored},
        {"a full-screen window losing focus without an EWMH window manager", GLFW_PLATFORM_ERROR,
         "X11: Iconification of full screen windows requires a WM that supports EWMH full screen",
         GlfwErrorWeight::reported},
        {"any other platform error", GLFW_PLATFORM_ERROR, "X11: Failed to open display", GlfwErrorWeight::fatal},
        {"the same words under another code", GLFW_API_UNAVAILABLE,
         "X11: Iconification of full screen windows requires a WM that supports EWMH full screen",
         GlfwErrorWeight::fatal},
        {"a lost display", GLFW_PLATFORM_ERROR, "", GlfwErrorWeight::fatal},
        {"an invalid value", GLFW_INVALID_VALUE, "Invalid key 400", GlfwErrorWeight::fatal},
    };
    // The weight depends on the code and the text together. The EWMH sentence is only reported
    // under GLFW_PLATFORM_ERROR and is fatal under GLFW_API_UNAVAILABLE. An empty description
    // under the platform code stays fatal.
    for (const auto& c : cases) EXPECT_EQ(weigh_glfw_error(c.code, c.description), c.weight) << c.name;
}

}  // namespace
}  // namespace ilvo
