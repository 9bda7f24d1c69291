#include "main/stop_signals.h"

#include <atomic>
#include <csignal>

namespace ilvo {
namespace {

// A handler may touch nothing but a lock-free atomic and the few calls that
// are safe inside it (signal, raise).
std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void on_stop_signal(int number) {
    if (signalled.exchange(true)) {
        // Blocked until this handler returns, then the default ends the process.
        std::signal(number, SIG_DFL);
        std::raise(number);
    }
}

}  // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts go on: the flag is read by the frame loop.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stop_signalled() { return signalled.load(); }

}  // namespace ilvo
