#include "main/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace ilvo {
namespace {

// Each case runs in a child of its own: the handlers and the flag belong to
// the whole process. The first signal only raises the flag; the second ends
// the process by its own default action.
TEST(StopSignals, TheFirstAsksForTheShutdownAndTheSecondEndsTheProcess) {
    const struct {
        const char* name;
        int first;
        int second;
    } cases[] = {
        {"SIGINT twice", SIGINT, SIGINT},
        {"SIGTERM twice", SIGTERM, SIGTERM},
        {"SIGINT, then SIGTERM", SIGINT, SIGTERM},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                catch_stop_signals();
                if (stop_signalled()) std::_Exit(3);
                std::raise(c.first);
                if (!stop_signalled()) std::_Exit(4);
                std::raise(c.second);
                std::_Exit(5);
            },
            ::testing::KilledBySignal(c.second), "")
            << c.name;
    }
}

}  // namespace
}  // namespace ilvo
