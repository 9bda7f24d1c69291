#pragma once
// A monotonic clock that only moves when the test moves it.

#include <memory>

#include "session/session_clock.h"

namespace ilvo::test {

class ManualClock {
public:
    // Reads this clock; copies of it read the same time.
    SessionClock function() const {
        return [now = now_] { return *now; };
    }
    Duration now() const { return *now_; }
    void advance(Duration step) { *now_ += step; }

private:
    std::shared_ptr<Duration> now_ = std::make_shared<Duration>(Duration{});
};

}  // namespace ilvo::test
