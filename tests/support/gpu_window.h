#pragma once
// A window for tests that need a device, made as the game makes its own: no
// client API, 1920 x 1080, titled "Ilvo World". GLFW errors fail the test.
// Console lines printed while a step runs can be looked at and still reach
// the real console, so the gpu harness sees every "[vulkan] " line.

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/console.h"

// GLFW 3.4 reports this for features a platform lacks, which is no error;
// GLFW 3.3 never does and lacks the name.
#ifndef GLFW_FEATURE_UNAVAILABLE
#define GLFW_FEATURE_UNAVAILABLE 0x0001000C
#endif

namespace ilvo::test {

inline void fail_on_glfw_error(int code, const char* description) {
    if (code == GLFW_FEATURE_UNAVAILABLE) return;
    console_err(fmt::format("GLFW Error: {}", description));
    ADD_FAILURE() << "GLFW Error: " << description;
}

// GLFW stays initialised for the whole test program: Xvfb resets itself when
// its last client leaves, and a reconnect during that reset fails.
inline bool glfw_ready() {
    struct Session {
        bool ready = false;
        Session() {
            glfwSetErrorCallback(fail_on_glfw_error);
            ready = glfwInit() == GLFW_TRUE;
        }
        ~Session() {
            if (ready) glfwTerminate();
        }
    };
    static const Session session;
    return session.ready;
}

enum class WindowMode { windowed, resizable, fullscreen };

class GpuWindow {
public:
    // The game's 1920 x 1080 unless a test asks for a smaller picture.
    explicit GpuWindow(WindowMode mode, int width = 1920, int height = 1080) {
        if (!glfw_ready()) {
            ADD_FAILURE() << "glfwInit failed";
            return;
        }
        glfwDefaultWindowHints();
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_RESIZABLE, mode == WindowMode::resizable ? GLFW_TRUE : GLFW_FALSE);
        GLFWmonitor* monitor = nullptr;
        if (mode == WindowMode::fullscreen) {
            glfwWindowHint(GLFW_REFRESH_RATE, 60);
            monitor = glfwGetPrimaryMonitor();
        }
        window_ = glfwCreateWindow(width, height, "Ilvo World", monitor, nullptr);
        if (window_ == nullptr) ADD_FAILURE() << "glfwCreateWindow failed";
    }
    ~GpuWindow() {
        if (window_ != nullptr) glfwDestroyWindow(window_);
    }
    GpuWindow(const GpuWindow&) = delete;
    GpuWindow& operator=(const GpuWindow&) = delete;

    GLFWwindow* get() const { return window_; }

private:
    GLFWwindow* window_ = nullptr;
};

// Runs `step`, then writes what it printed to the real console and returns it.
inline std::vector<ConsoleLine> printed_by(const std::function<void()>& step) {
    std::vector<ConsoleLine> lines;
    {
        const ConsoleCapture capture;
        step();
        lines = capture.lines();
    }
    for (const ConsoleLine& line : lines) {
        if (line.stream == Stream::out) {
            console_out(line.text);
        } else {
            console_err(line.text);
        }
    }
    return lines;
}

inline std::vector<std::string> texts_on(const std::vector<ConsoleLine>& lines, Stream stream) {
    std::vector<std::string> texts;
    for (const ConsoleLine& line : lines) {
        if (line.stream == stream) texts.push_back(line.text);
    }
    return texts;
}

}  // namespace ilvo::test
