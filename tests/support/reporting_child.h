#pragma once
// A child process that reports how far it got, a number at a time, through
// a pipe until the test kills it: the crash tests kill a writer at a moment
// of their choosing and compare what it stored with what it reported.
//
//   ReportingChild child([&](int report) { write_until_killed(report); });
//   ASSERT_TRUE(child.first_report(std::chrono::seconds(20)).has_value());
//   const ReportingChild::Ending ending = child.kill_now();

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace ilvo::test {

class ReportingChild {
public:
    struct Ending {
        bool killed = false;  // false: it ended by itself
        int exit_code = 0;    // when it ended by itself
        std::optional<std::uint32_t> last_report;
    };

    // Forks: the child runs `body` with the writing end of the pipe, and
    // never comes back from it.
    template <class Body>
    explicit ReportingChild(Body&& body) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ < 0) {
            close(ends[0]);
            close(ends[1]);
            return;
        }
        if (pid_ == 0) {
            close(ends[0]);
            body(ends[1]);
            _exit(1);
        }
        close(ends[1]);
        reports_ = ends[0];
    }
    ReportingChild(const ReportingChild&) = delete;
    ReportingChild& operator=(const ReportingChild&) = delete;
    ~ReportingChild() {
        if (pid_ > 0 && !ended_) (void)kill_now();
        if (reports_ >= 0) close(reports_);
    }

    bool started() const { return pid_ > 0 && reports_ >= 0; }

    // The first number it reports; none when nothing came within `limit`.
    std::optional<std::uint32_t> first_report(std::chrono::milliseconds limit) {
        pollfd readable{reports_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
        std::uint32_t value = 0;
        if (read(reports_, &value, sizeof value) != sizeof value) return std::nullopt;
        last_ = value;
        return value;
    }

    // Kills it with SIGKILL, waits for it and reads what it reported since.
    Ending kill_now() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        std::uint32_t value = 0;
        while (read(reports_, &value, sizeof value) == sizeof value) last_ = value;
        return Ending{WIFSIGNALED(status), WIFEXITED(status) ? WEXITSTATUS(status) : 0, last_};
    }

private:
    pid_t pid_ = -1;
    int reports_ = -1;
    bool ended_ = false;
    std::optional<std::uint32_t> last_;
};

}  // namespace ilvo::test
