#pragma once
// The port a server on another thread bound, for the thread that started it.
// Port 0 asks the system for a free port as the server binds: whoever
// connects to that server learns the port here, once the server has it, and
// a server thread that ends without binding ends the wait.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "server/server.h"

namespace ilvo {

class BoundPort {
public:
    // The server bound `port`.
    void bound(std::uint16_t port);
    // The server thread ended, bound or not.
    void ended();

    // The bound port, once the server has it; none when the server ended
    // without binding.
    std::optional<std::uint16_t> wait() const;
    // The same, or none when `limit` passes first.
    std::optional<std::uint16_t> wait_for(std::chrono::milliseconds limit) const;

private:
    bool settled() const { return port_.has_value() || ended_; }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<std::uint16_t> port_;
    bool ended_ = false;
};

// run_server_thread, telling `port` the port the server bound and, when the
// thread body ends, that it ended.
void run_server_thread(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps, BoundPort& port);

}  // namespace ilvo
