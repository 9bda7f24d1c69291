#pragma once
// The last line of defence of a thread or a program: an exception that
// escapes a step becomes that step's error, so it takes the same way out as
// any other error instead of ending the process.

#include <exception>

#include "common/result.h"

namespace ilvo {

// Runs `step` and returns its status; an escaping exception becomes an error
// with its what() text ("unknown exception" for one that is no
// std::exception).
template <class Step>
Status run_caught(Step&& step) {
    try {
        return step();
    } catch (const std::exception& error) {
        return Error{error.what()};
    } catch (...) {
        return Error{"unknown exception"};
    }
}

}  // namespace ilvo
