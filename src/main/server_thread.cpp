#include "main/server_thread.h"

#include "main/process_exit.h"

#include <system_error>

namespace ilvo {

Result<ServerThread> ServerThread::start(const ServerConfig& config, const ShutdownFlag& stop, ServerDeps deps) {
    try {
        return ServerThread(std::thread(
            [config, stop, deps = std::move(deps)]() mutable { run_server_thread(config, stop, std::move(deps)); }));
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
