#pragma once
// The game's one window, made through GLFW: the error callback, the window
// itself, the per-frame input snapshot the input rules read, the cursor
// modes and the title. Main thread only.

#include "common/result.h"
#include "ui/input_snapshot.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct GLFWwindow;

namespace ilvo {

constexpr int WINDOW_WIDTH = 1920;
constexpr int WINDOW_HEIGHT = 1080;
inline constexpr std::string_view WINDOW_TITLE = "Ilvo World";

// GLFW initialised and its window; destroying it destroys the window and
// ends GLFW.
class Window {
public:
    Window() = default;
    ~Window();
    Window(Window&& other) noexcept;
    Window& operator=(Window&& other) noexcept;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    GLFWwindow* get() const { return handle_; }

private:
    friend Result<Window> open_window(bool windowed);
    explicit Window(GLFWwindow* handle) : handle_(handle) {}
    GLFWwindow* handle_ = nullptr;
};

// Sets the error callback, initialises GLFW and creates the 1920 x 1080
// window titled "Ilvo World" without a client API, not resizable: full
// screen at 60 Hz on the primary monitor unless `windowed` or there is no
// primary monitor. The error is the line to print: "glfwInit failed: Internal"
// or "glfwCreateWindow failed".
Result<Window> open_window(bool windowed);

// The callback only records: every GLFW error but a missing platform
// feature ends the run, at the next point where the program looks.
// The descriptions recorded since the last call, oldest first.
std::vector<std::string> take_glfw_errors();

// The first recorded error as the run's error ("GLFW Error: {}"), or none.
Status glfw_status();

bool should_close(const Window& window);
void request_close(const Window& window);
void poll_events();
double glfw_seconds();

// The keys and buttons held now, the cursor, the window size and cursor mode.
InputSnapshot read_input(const Window& window);

// Captured: hidden and unbounded, with raw motion where GLFW supports it.
void set_cursor_mode(const Window& window, CursorMode mode);

void set_title(const Window& window, const std::string& title);

}  // namespace ilvo
