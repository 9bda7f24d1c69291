#pragma once
// The server on its own thread over ENet on loopback, as the program's
// --host starts it (on a port from free_udp_port).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "../support/free_port.h"
#include "server/server.h"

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
    ~HostedServer() { stop(); }
    HostedServer(const HostedServer&) = delete;
    HostedServer& operator=(const HostedServer&) = delete;

    void stop() {
        stop_->store(true);
        if (thread_.joinable()) thread_.join();
    }

private:
    ShutdownFlag stop_;
    std::thread thread_;
};

}  // namespace ilvo::test
