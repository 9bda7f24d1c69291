#pragma once
// The embedded server's thread, started with --host. The main thread sets
// the shutdown flag at the end of its shutdown and then joins it. A handle
// that is destroyed while the thread still runs (an error that skipped the
// shutdown) ends the process with exit code 1 instead of aborting it.

#include "common/result.h"
#include "server/bound_port.h"
#include "server/server.h"

#include <memory>
#include <thread>

namespace ilvo {

class ServerThread {
public:
    // Runs run_server_thread with the configuration, a share of the flag and
    // the dependencies; the error is "failed to spawn thread".
    static Result<ServerThread> start(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps);

    ServerThread(ServerThread&&) noexcept = default;
    ServerThread& operator=(ServerThread&&) = delete;
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    ~ServerThread();

    // The port the server bound, told once it has, or that it ended without.
    const BoundPort& bound_port() const { return *port_; }

    // Waits until the server loop has ended; its own fatal end is not the
    // client's concern.
    void join();

private:
    ServerThread(std::thread thread, std::shared_ptr<const BoundPort> port)
        : port_(std::move(port)), thread_(std::move(thread)) {}
    // Shared with the thread, which tells it wherever the handle has moved.
    std::shared_ptr<const BoundPort> port_;
    std::thread thread_;
};

}  // namespace ilvo
