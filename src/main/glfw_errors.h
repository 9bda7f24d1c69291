#pragma once
// How much an error that GLFW reports through its callback weighs. Most end
// the game; a report that the platform cannot do a window operation (GLFW
// 3.4's GLFW_FEATURE_UNAVAILABLE, or the same news as a platform error from
// GLFW 3.3, such as X11 refusing to iconify a full-screen window that lost
// focus without a window manager that supports EWMH full screen) is no
// reason to end a game.

#include <cstdint>
#include <string_view>

namespace ilvo {

enum class GlfwErrorWeight : std::uint8_t {
    ignored,   // GLFW_FEATURE_UNAVAILABLE: nothing is printed
    reported,  // printed as "GLFW Error: {}"; the game goes on
    fatal,     // ends the game with "Fatal: GLFW Error: {}"
};

GlfwErrorWeight weigh_glfw_error(int code, std::string_view description);

}  // namespace ilvo
