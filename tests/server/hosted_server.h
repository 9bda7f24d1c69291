#pragma once
// The server on its own thread over ENet on loopback, as the program's
// --host starts it (on a port from free_udp_port), on the system's clocks or
// on a clock the test moves.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

#include "../support/free_port.h"
#include "server/server.h"
#include "stepped_clock.h"

namespace ilvo::test {

// Generating the city takes a while on a slow or instrumented build.
inline constexpr std::chrono::seconds WAIT_LIMIT{60};

class HostedServer {
public:
    explicit HostedServer(const ServerConfig& config)
        : stop_(make_shutdown_flag()), thread_([config, stop = stop_] { run_server_thread(config, stop); }) {}
    // With the server's surroundings of the test: a small city, say.
    HostedServer(const ServerConfig& config, ServerDeps deps)
        : stop_(make_shutdown_flag()),
          thread_([config, deps = std::move(deps), stop = stop_] { run_server_thread(config, stop, deps); }) {}
    // Ticking as `clock` lets it, in place of the clock of `deps`.
    HostedServer(const ServerConfig& config, ServerDeps deps, std::shared_ptr<SteppedClock> clock)
        : stop_(make_shutdown_flag()), stepped_(clock) {
        deps.clock = clock;
        thread_ = std::thread([config, deps = std::move(deps), stop = stop_, clock] {
            run_server_thread(config, stop, deps);
            clock->server_ended();
        });
    }
    ~HostedServer() { stop(); }
    HostedServer(const HostedServer&) = delete;
    HostedServer& operator=(const HostedServer&) = delete;

    void stop() {
        stop_->store(true);
        // A server waiting for the test's clock would never read the flag.
        if (stepped_) stepped_->run_free();
        if (thread_.joinable()) thread_.join();
    }

private:
    ShutdownFlag stop_;
    std::shared_ptr<SteppedClock> stepped_;
    std::thread thread_;
};

}  // namespace ilvo::test
