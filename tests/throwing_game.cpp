// The game with a fault put in, for the game's own runs: once SIGUSR1 has
// arrived it throws at the point of the run named by ILVO_THROW_AT ("frame"
// or "teardown"), so that a test sees an exception there end the run as an
// error does. Everything else is the game's own start-up, loop and shutdown.

#include "common/environment.h"
#include "main/program.h"

#include <fmt/format.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::atomic<bool> armed{false};

void arm(int) { armed.store(true); }

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGUSR1, arm);
    const std::string point = ilvo::environment_value("ILVO_THROW_AT").value_or("");
    const ilvo::RunWatch watch = [&point](std::string_view at) {
        if (armed.load() && at == point) throw std::runtime_error(fmt::format("thrown at the {}", at));
    };
    return ilvo::program_main(std::vector<std::string>(argv, argv + argc), watch);
}
