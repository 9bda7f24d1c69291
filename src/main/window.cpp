/*
 * Wraps GLFW for the game's single window. The error callback sorts each error by its weight, and
 * fatal ones wait in a static list until take_glfw_errors or glfw_status reads them. open_window
 * initialises GLFW and creates the window, and the Window that owns it also ends GLFW when
 * destroyed. The free functions read input and change the window through the handle.
 */
#include "main/window.h"

#include "common/console.h"
#include "main/glfw_errors.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <array>
#include <string_view>
#include <utility>

namespace ilvo {
namespace {

// GLFW's callback carries no user pointer: the errors wait here until the
// main thread collects them. GLFW reports errors on the main thread only.
std::vector<std::string>& recorded_errors() {
    static std::vector<std::string> errors;
    return errors;
}

void record_glfw_error(int code, const char* description) {
    // A null description is taken as empty text instead of being dereferenced.
    const std::string_view text = description != nullptr ? description : "";
    switch (weigh_glfw_error(code, text)) {
        case GlfwErrorWeight::ignored: return;
        case GlfwErrorWeight::reported: console_err(fmt::format("GLFW Error: {}", text)); return;
        case GlfwErrorWeight::fatal: recorded_errors().emplace_back(text); return;
    }
}

// The key codes GLFW defines; asking for any other code is an error.
struct KeyRange {
    int first;
    int last;
};
// GLFW's defined key codes, with the gaps between them left out, so each glfwGetKey call in
// read_input names a real key.
constexpr std::array<KeyRange, 13> KEY_RANGES{{
    {GLFW_KEY_SPACE, GLFW_KEY_SPACE},
    {GLFW_KEY_APOSTROPHE, GLFW_KEY_APOSTROPHE},
    {GLFW_KEY_COMMA, GLFW_KEY_9},
    {GLFW_KEY_SEMICOLON, GLFW_KEY_SEMICOLON},
    {GLFW_KEY_EQUAL, GLFW_KEY_EQUAL},
    {GLFW_KEY_A, GLFW_KEY_RIGHT_BRACKET},
    {GLFW_KEY_GRAVE_ACCENT, GLFW_KEY_GRAVE_ACCENT},
    {GLFW_KEY_WORLD_1, GLFW_KEY_WORLD_2},
    {GLFW_KEY_ESCAPE, GLFW_KEY_END},
    {GLFW_KEY_CAPS_LOCK, GLFW_KEY_PAUSE},
    {GLFW_KEY_F1, GLFW_KEY_F25},
    {GLFW_KEY_KP_0, GLFW_KEY_KP_EQUAL},
    {GLFW_KEY_LEFT_SHIFT, GLFW_KEY_MENU},
}};
// Keeps every key code that read_input records below KEY_CODE_COUNT.
static_assert(GLFW_KEY_LAST < KEY_CODE_COUNT);

}  // namespace

Window::~Window() {
    // A default or moved-from Window owns nothing and must not end GLFW.
    if (handle_ == nullptr) return;
    glfwDestroyWindow(handle_);
    glfwTerminate();
}

Window::Window(Window&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Window& Window::operator=(Window&& other) noexcept {
    // The swap hands this window's old handle to other, whose destructor then closes it.
    std::swap(handle_, other.handle_);
    return *this;
}

Result<Window> open_window(bool windowed) {
    // Set before glfwInit so that errors raised during initialisation are recorded too.
    glfwSetErrorCallback(record_glfw_error);
    if (glfwInit() != GLFW_TRUE) return Error{"glfwInit failed: Internal"};
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    if (!windowed) glfwWindowHint(GLFW_REFRESH_RATE, 60);
    // With no primary monitor this is null, and the window opens windowed.
    GLFWmonitor* monitor = windowed ? nullptr : glfwGetPrimaryMonitor();
    GLFWwindow* handle =
        glfwCreateWindow(WINDOW_WIDTH, WINDOW_HEIGHT, std::string(WINDOW_TITLE).c_str(), monitor, nullptr);
    if (handle == nullptr) return Error{"glfwCreateWindow failed"};
    return Window(handle);
}

// Exchanging with an empty list hands the errors over and clears them in one step, so each is
// returned only once.
std::vector<std::string> take_glfw_errors() { return std::exchange(recorded_errors(), {}); }

Status glfw_status() {
    const std::vector<std::string>& errors = recorded_errors();
    if (errors.empty()) return {};
    // Nothing is cleared here, so the same first error keeps being reported until take_glfw_errors
    // runs.
    return Error{fmt::format("GLFW Error: {}", errors.front())};
}

bool should_close(const Window& window) { return glfwWindowShouldClose(window.get()) == GLFW_TRUE; }

void request_close(const Window& window) { glfwSetWindowShouldClose(window.get(), GLFW_TRUE); }

void poll_events() { glfwPollEvents(); }

double glfw_seconds() { return glfwGetTime(); }

InputSnapshot read_input(const Window& window) {
    GLFWwindow* handle = window.get();
    InputSnapshot input;
    for (const KeyRange& range : KEY_RANGES) {
        for (int key = range.first; key <= range.last; ++key) {
            if (glfwGetKey(handle, key) == GLFW_PRESS) input.keys_held.set(static_cast<std::size_t>(key));
        }
    }
    for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
        if (glfwGetMouseButton(handle, button) == GLFW_PRESS) input.buttons_held.set(static_cast<std::size_t>(button));
    }
    glfwGetCursorPos(handle, &input.cursor_x, &input.cursor_y);
    glfwGetWindowSize(handle, &input.window_width, &input.window_height);
    // The mode is read back from GLFW rather than remembered, so it matches whatever
    // set_cursor_mode last applied.
    input.cursor_mode =
        glfwGetInputMode(handle, GLFW_CURSOR) == GLFW_CURSOR_DISABLED ? CursorMode::Captured : CursorMode::Free;
    return input;
}

void set_cursor_mode(const Window& window, CursorMode mode) {
    GLFWwindow* handle = window.get();
    if (mode == CursorMode::Free) {
        glfwSetInputMode(handle, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
        return;
    }
    glfwSetInputMode(handle, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    // Raw motion acts only while the cursor is disabled, so it is switched on only here, and only
    // where the platform supports it.
    if (glfwRawMouseMotionSupported() == GLFW_TRUE) glfwSetInputMode(handle, GLFW_RAW_MOUSE_MOTION, GLFW_TRUE);
}

void set_title(const Window& window, const std::string& title) { glfwSetWindowTitle(window.get(), title.c_str()); }

}  // namespace ilvo
