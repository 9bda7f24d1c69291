#include "main/server_thread.h"

#include "main/process_exit.h"

#include <system_error>

namespace ilvo {

Result<ServerThread> ServerThread::start(const ServerConfig& config, const ShutdownFlag& stop) {
    try {
        return ServerThread(std::thread([config, stop] { run_server_thread(config, stop); }));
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
