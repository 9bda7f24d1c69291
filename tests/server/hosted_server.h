#pragma once
// The server on its own thread over ENet on loopback, as the program's
// --host starts it, on the system's clocks or on a clock the test moves.
// Give it port 0: the system picks a free port as the server binds, and
// port() tells which, so no other socket can take it first.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "server/bound_port.h"
#include "server/server.h"
#include "stepped_clock.h"

namespace ilvo::test {

// Generating the city takes a while on a slow or instrumented build.
inline constexpr std::chrono::seconds WAIT_LIMIT{60};

class HostedServer {
public:
    // With the server's surroundings of the test: a small city, say.
    HostedServer(const ServerConfig& config, ServerDeps deps)
        : stop_(make_shutdown_flag()), thread_([config, deps = std::move(deps), stop = stop_, &port = port_] {
              run_server_thread(config, stop, deps, port);
          }) {}
    // Ticking as `clock` lets it, in place of the clock of `deps`.
    HostedServer(const ServerConfig& config, ServerDeps deps, std::shared_ptr<SteppedClock> clock)
        : stop_(make_shutdown_flag()), stepped_(clock) {
        deps.clock = clock;
        thread_ = std::thread([config, deps = std::move(deps), stop = stop_, &port = port_, clock] {
            run_server_thread(config, stop, deps, port);
            clock->server_ended();
        });
    }
    ~HostedServer() { stop(); }
    HostedServer(const HostedServer&) = delete;
    HostedServer& operator=(const HostedServer&) = delete;

    // The port the server bound, once it has; none when it ended without
    // binding or did not bind within WAIT_LIMIT.
    std::optional<std::uint16_t> port() const { return port_.wait_for(WAIT_LIMIT); }

    void stop() {
        stop_->store(true);
        // A server waiting for the test's clock would never read the flag.
        if (stepped_) stepped_->run_free();
        if (thread_.joinable()) thread_.join();
    }

private:
    ShutdownFlag stop_;
    std::shared_ptr<SteppedClock> stepped_;
    BoundPort port_;  // told by the server's thread, which stop() joins
    std::thread thread_;
};

}  // namespace ilvo::test
