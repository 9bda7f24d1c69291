/*
 * Runs one step of the run and turns any exception it throws into that step's Error status.
 */
#include "main/caught.h"

#include <exception>

namespace ilvo {

Status run_caught(const std::function<Status()>& step) {
    try {
        return step();
    } catch (const std::exception& error) {
        return Error{error.what()};
    } catch (...) {
        return Error{"unknown exception"};
    }
}

}  // namespace ilvo
