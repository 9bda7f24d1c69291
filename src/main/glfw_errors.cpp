#include "main/glfw_errors.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>

// GLFW 3.4 reports this for features a platform lacks, which is no error;
// GLFW 3.3 never does and lacks the name.
#ifndef GLFW_FEATURE_UNAVAILABLE
#define GLFW_FEATURE_UNAVAILABLE 0x0001000C
#endif

namespace ilvo {
namespace {

// Platform errors of GLFW 3.3 that only say an operation is unavailable.
constexpr std::array<std::string_view, 1> UNAVAILABLE_OPERATIONS{
    "X11: Iconification of full screen windows requires a WM that supports EWMH full screen",
};

}  // namespace

GlfwErrorWeight weigh_glfw_error(int code, std::string_view description) {
    if (code == GLFW_FEATURE_UNAVAILABLE) return GlfwErrorWeight::ignored;
    if (code != GLFW_PLATFORM_ERROR) return GlfwErrorWeight::fatal;
    for (const std::string_view unavailable : UNAVAILABLE_OPERATIONS) {
        if (description == unavailable) return GlfwErrorWeight::reported;
    }
    return GlfwErrorWeight::fatal;
}

}  // namespace ilvo
