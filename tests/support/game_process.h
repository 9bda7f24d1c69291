#pragma once
// Runs the built game as a child process, the way a player starts it: its
// own environment (APPDATA, ILVO_HOME, USERNAME set by the test, DISPLAY
// kept or taken away), its standard output and error captured whole, and a
// deadline after which it is killed and the test fails.
//
//   GameProcess game = GameProcess::start(GAME, {"--offline", ...}, env);
//   const GameExit exit = game.wait(std::chrono::seconds(120));
//   EXPECT_EQ(exit.code, 0);
//
// A hosting game is given port 0 and tells the port its server bound in its
// output, where listening_port() reads it.

#include <gtest/gtest.h>

#include "listening_port.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace ilvo::test {

// Variables to set (a value) or to remove (none), over the test's own environment.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct GameExit {
    int code = -1;           // the exit code, or -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, or 0
    bool timed_out = false;  // killed at the deadline
    std::vector<std::string> out;
    std::vector<std::string> err;

    bool printed(const std::vector<std::string>& lines, const std::string& prefix) const {
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }
    bool out_has(const std::string& prefix) const { return printed(out, prefix); }
    bool err_has(const std::string& prefix) const { return printed(err, prefix); }
    // What the Vulkan layers printed ("[vulkan] ..."), on either stream: none
    // in a clean run with validation on.
    std::vector<std::string> vulkan_lines() const {
        std::vector<std::string> lines;
        for (const std::vector<std::string>* stream : {&out, &err}) {
            for (const std::string& line : *stream) {
                if (line.rfind("[vulkan] ", 0) == 0) lines.push_back(line);
            }
        }
        return lines;
    }
    // Every line of both streams, for failure messages.
    std::string all() const {
        std::string text;
        for (const std::string& line : out) text += "out: " + line + "\n";
        for (const std::string& line : err) text += "err: " + line + "\n";
        return text;
    }
};

inline std::vector<std::string> file_lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class GameProcess {
public:
    // The output files go to `log_dir` under `tag`; the working directory is `log_dir`.
    static GameProcess start(const std::string& program, const std::vector<std::string>& args,
                             const EnvChanges& changes, const std::filesystem::path& log_dir, const std::string& tag) {
        GameProcess game;
        game.out_path_ = log_dir / (tag + ".out");
        game.err_path_ = log_dir / (tag + ".err");

        std::map<std::string, std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::size_t eq = text.find('=');
            if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
        }
        for (const auto& [name, value] : changes) {
            if (value) {
                env[name] = *value;
            } else {
                env.erase(name);
            }
        }
        std::vector<std::string> env_texts;
        for (const auto& [name, value] : env) env_texts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& text : env_texts) envp.push_back(text.data());
        envp.push_back(nullptr);

        std::vector<std::string> argv_texts{program};
        argv_texts.insert(argv_texts.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& text : argv_texts) argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, game.out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, game.err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, log_dir.c_str());
        const int failed = posix_spawn(&game.pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            ADD_FAILURE() << "cannot start " << program;
            game.pid_ = -1;
        }
        return game;
    }

    GameProcess(GameProcess&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), out_path_(other.out_path_), err_path_(other.err_path_) {}
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The running game's process id; -1 once it has been waited for.
    pid_t pid() const { return pid_; }

    // The port its embedded server listens on, once the game has printed it;
    // none when the game ends first or `limit` passes.
    std::optional<std::uint16_t> listening_port(std::chrono::seconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Ended before the read: whatever it printed is in the file.
            const bool over = ended();
            if (std::optional<std::uint16_t> port = test::listening_port(file_lines(out_path_))) return port;
            if (over || std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Waits for the end, killing the game at the deadline.
    GameExit wait(std::chrono::seconds limit) {
        GameExit exit;
        if (pid_ <= 0) return exit;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                exit.timed_out = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pid_ = -1;
        if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
        exit.out = file_lines(out_path_);
        exit.err = file_lines(err_path_);
        return exit;
    }

private:
    GameProcess() = default;

    // Whether the game has ended, leaving it to wait() to collect.
    bool ended() const {
        siginfo_t info{};
        return pid_ <= 0 ||
               (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0);
    }

    pid_t pid_ = -1;
    std::filesystem::path out_path_;
    std::filesystem::path err_path_;
};

}  // namespace ilvo::test
