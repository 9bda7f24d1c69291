#pragma once
// The server on its own thread over ENet on loopback, as the program's
// --host starts it, and a free UDP port for it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "server/server.h"

namespace ilvo::test {

// Generating the city takes a while on a slow or instrumented build.
inline constexpr std::chrono::seconds WAIT_LIMIT{60};

// A UDP port nothing is bound to just now.
inline std::uint16_t free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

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
