#pragma once
// The program's entry: start-up, the frame loop and shutdown.

#include "main/run_watch.h"

#include <span>
#include <string>

namespace ilvo {

// `args` starts with the program's path. Returns the exit code: 0 after an
// orderly end, 1 after an error, whose "Fatal: {}" line is printed (start-up
// errors leave the process at once). `watch` is empty in the game.
int program_main(std::span<const std::string> args, const RunWatch& watch);

}  // namespace ilvo
