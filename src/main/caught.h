#pragma once
// The program's last line of defence: an exception that escapes a step of
// the run becomes that step's error, so it takes the same shutdown as any
// other error instead of aborting the process.

#include <functional>

#include "common/result.h"

namespace ilvo {

// Runs `step` and returns its status; an escaping exception becomes an error
// with its what() text ("unknown exception" for one that is no
// std::exception).
Status run_caught(const std::function<Status()>& step);

}  // namespace ilvo
