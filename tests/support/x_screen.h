#pragma once
// An X screen of a test's own, for playing the game through its window as a
// person does: a private Xvfb with no window manager, whose picture is read
// straight from the frame-buffer file Xvfb keeps (-fbdir), and input sent
// with xdotool. Every wait is bounded. Keys do not repeat (-r): a key held
// while its window closes would otherwise go on pressing itself into the
// window that takes the focus.
//
//   XScreen screen(1280, 720, dir);
//   screen.run_xdotool({"keydown", "w"});
//   const std::optional<DecodedImage> shot = screen.picture();

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "decoded_image.h"
#include "game_process.h"

namespace ilvo::test {

// The XWD image Xvfb keeps of its screen 0: a header of big-endian 32-bit
// fields, the window name, the colour map, then the pixels in the server's
// byte order. None when the file is short or not 24-bit true colour.
inline std::optional<DecodedImage> decode_xwd(const std::vector<std::uint8_t>& bytes) {
    const auto field = [&](std::size_t index) {
        const std::size_t at = index * 4;
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
               std::uint32_t{bytes[at + 3]};
    };
    constexpr std::size_t HEADER_FIELDS = 25;
    if (bytes.size() < HEADER_FIELDS * 4) return std::nullopt;
    const std::uint32_t header_size = field(0);
    const std::uint32_t width = field(4);
    const std::uint32_t height = field(5);
    const std::uint32_t byte_order = field(7);  // 0: least significant byte first
    const std::uint32_t bits_per_pixel = field(11);
    const std::uint32_t bytes_per_line = field(12);
    const std::uint32_t red_mask = field(14);
    const std::uint32_t green_mask = field(15);
    const std::uint32_t blue_mask = field(16);
    const std::uint32_t colours = field(19);
    constexpr std::size_t COLOUR_ENTRY_BYTES = 12;
    const std::size_t data = std::size_t{header_size} + std::size_t{colours} * COLOUR_ENTRY_BYTES;
    if (bits_per_pixel != 32 || bytes.size() < data + std::size_t{bytes_per_line} * height) return std::nullopt;
    const auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
        if (mask == 0) return std::uint8_t{0};
        return static_cast<std::uint8_t>((pixel & mask) >> __builtin_ctz(mask));
    };
    DecodedImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = bytes.data() + data + std::size_t{y} * bytes_per_line + std::size_t{x} * 4;
            const std::uint32_t pixel = byte_order == 0 ? (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                                           std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24)
                                                        : (std::uint32_t{p[3]} | std::uint32_t{p[2]} << 8 |
                                                           std::uint32_t{p[1]} << 16 | std::uint32_t{p[0]} << 24);
            std::uint8_t* out = image.rgba.data() + (std::size_t{y} * width + x) * 4;
            out[0] = channel(pixel, red_mask);
            out[1] = channel(pixel, green_mask);
            out[2] = channel(pixel, blue_mask);
            out[3] = 255;
        }
    }
    return image;
}

class XScreen {
public:
    // Starts Xvfb on a display number of its own choosing (-displayfd), so
    // that screens started at once by other tests never collide.
    XScreen(int width, int height, std::filesystem::path fb_dir, std::filesystem::path log_dir)
        : fb_dir_(std::move(fb_dir)), log_dir_(std::move(log_dir)) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        const std::string fd_text = std::to_string(pipe_fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> texts{ILVO_XVFB, "-displayfd",     fd_text,     "-screen", "0",        screen,
                                       "-fbdir",  fb_dir_.string(), "-nolisten", "tcp",     "-noreset", "-r"};
        std::vector<char*> argv;
        for (std::string& text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        const std::string log = (log_dir_ / "xvfb.log").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int failed = posix_spawn(&pid_, ILVO_XVFB, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_fds[1]);
        if (failed != 0) {
            ADD_FAILURE() << "cannot start " << ILVO_XVFB;
            pid_ = -1;
            close(pipe_fds[0]);
            return;
        }
        // Xvfb writes the display number once it accepts connections.
        std::string number;
        pollfd ready{pipe_fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline && poll(&ready, 1, 100) >= 0) {
            if ((ready.revents & (POLLIN | POLLHUP)) == 0) continue;
            char c = 0;
            if (read(pipe_fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(pipe_fds[0]);
        if (number.empty()) {
            ADD_FAILURE() << "Xvfb gave no display number; see " << log;
            return;
        }
        display_ = ":" + number;
    }
    ~XScreen() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool ready() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

    // The environment changes that put a program on this screen.
    EnvChanges env() const { return {{"DISPLAY", display_}, {"WAYLAND_DISPLAY", std::nullopt}}; }

    // Runs xdotool with `args` to its end; its output lines, or none when it failed.
    std::optional<std::vector<std::string>> run_xdotool(const std::vector<std::string>& args) const {
        GameExit exit =
            GameProcess::start(ILVO_XDOTOOL, args, env(), log_dir_, "xdotool").wait(std::chrono::seconds(30));
        if (exit.code != 0) return std::nullopt;
        return std::move(exit.out);
    }

    // What the screen shows now.
    std::optional<DecodedImage> picture() const {
        return decode_xwd(read_file_bytes((fb_dir_ / "Xvfb_screen0").string()));
    }

private:
    std::filesystem::path fb_dir_;
    std::filesystem::path log_dir_;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace ilvo::test
