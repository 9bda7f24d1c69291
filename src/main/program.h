#pragma once
// The program's entry: start-up, the frame loop and shutdown.

#include <span>
#include <string>

namespace ilvo {

// `args` starts with the program's path. Returns the exit code: 0 after an
// orderly end, 1 after an error (start-up errors leave the process at once).
int run_program(std::span<const std::string> args);

}  // namespace ilvo
