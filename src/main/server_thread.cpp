/*
 * Runs the embedded server on its own thread; handle and thread share the bound port, so it stays
 * valid wherever the handle moves.
 */
#include "main/server_thread.h"

#include "main/process_exit.h"

#include <system_error>

namespace ilvo {

Result<ServerThread> ServerThread::start(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps) {
    const auto port = std::make_shared<BoundPort>();
    try {
        std::thread thread([config, stop, deps = std::move(deps), port]() mutable {
            run_server_thread(config, stop, std::move(deps), *port);
        });
        return ServerThread(std::move(thread), port);
    } catch (const std::system_error&) {
        return Error{"failed to spawn thread"};
    }
}

ServerThread::~ServerThread() {
    if (thread_.joinable()) leave_process(1);
}

void ServerThread::join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace ilvo
