/*
 * One mutex and condition variable guard the optional port and the ended flag. bound and ended set
 * their value and wake every waiter, and wait and wait_for block until either value is set. The
 * run_server_thread overload wraps the connection opener so the port is reported as soon as
 * opening succeeds, then marks the end once the thread body returns.
 */
#include "server/bound_port.h"

#include <utility>

namespace ilvo {

void BoundPort::bound(std::uint16_t port) {
    const std::lock_guard lock(mutex_);
    port_ = port;
    changed_.notify_all();
}

void BoundPort::ended() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

std::optional<std::uint16_t> BoundPort::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return settled(); });
    return port_;
}

std::optional<std::uint16_t> BoundPort::wait_for(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // On timeout, port_ is still empty, so none comes back.
    changed_.wait_for(lock, limit, [&] { return settled(); });
    return port_;
}

void run_server_thread(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps, BoundPort& port) {
    // port is captured by reference, so it must outlive this call.
    deps.open_connections = [open = std::move(deps.open_connections), &port](
                                std::uint16_t requested,
                                std::size_t max_clients) -> Result<std::unique_ptr<ServerConnections>> {
        Result<std::unique_ptr<ServerConnections>> connections = open(requested, max_clients);
        // A layer that knows no port of its own is on the one asked for.
        if (connections) port.bound((*connections)->bound_port().value_or(requested));
        return connections;
    };
    run_server_thread(config, stop, std::move(deps));
    // If the port was already bound, it stays set, so waiters still get it after this.
    port.ended();
}

}  // namespace ilvo
