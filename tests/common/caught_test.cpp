/*
 * Checks that run_caught turns whatever a step throws into a failed Status carrying the expected
 * error text, and passes a step's own Status through unchanged, whether it succeeded or failed.
 */
#include "common/caught.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace ilvo {
namespace {

TEST(RunCaught, AnEscapingExceptionBecomesTheStepsError) {
    const struct {
        const char* name;
        std::function<Status()> step;
        std::string error;  // empty: the step succeeds
    } cases[] = {
        {"a step that succeeds", [] { return Status{}; }, ""},
        {"a step's own error", [] { return Status{Error{"disconnected from server: x"}}; },
         "disconnected from server: x"},
        {"out of memory", []() -> Status { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"a standard exception's text", []() -> Status { throw std::runtime_error("vector too long"); },
         "vector too long"},
        {"something that is no std::exception", []() -> Status { throw 7; }, "unknown exception"},
    };
    for (const auto& c : cases) {
        const Status status = run_caught(c.step);
        // A successful Status tests true and is compared as the empty string, so one error column
        // covers both outcomes: a thrown std::exception gives its message, anything else the fixed
        // fallback.
        EXPECT_EQ(status ? std::string() : status.error(), c.error) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
