#pragma once
// A server clock that moves only when the test moves it, for a server that
// runs its own loop on its own thread: the loop's sleep until the next tick
// waits for the test, so the server ticks exactly once for each tick of time
// the test lets pass, however busy the machine is. The two take turns:
// advance() returns once the server has run every tick due by then and
// sleeps again, so a frame the test plays next sees what those ticks sent.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "../support/test_clock.h"
#include "server/tick/server_clock.h"

namespace ilvo::test {

class SteppedClock final : public ServerClock {
public:
    Instant now() override {
        const std::lock_guard lock(mutex_);
        return now_;
    }
    // The tests' fixed date, moving on with the monotonic clock.
    std::int64_t unix_now() override {
        const std::lock_guard lock(mutex_);
        return TEST_NOW + std::chrono::duration_cast<std::chrono::seconds>(now_ - START).count();
    }
    void sleep_until(Instant due) override {
        std::unique_lock lock(mutex_);
        asleep_until_ = due;
        turn_.notify_all();
        turn_.wait(lock, [&] { return running_free_ || now_ >= due; });
        asleep_until_.reset();
    }

    // Lets `step` pass and waits until the server sleeps beyond it; false
    // when its thread has ended, or it does not sleep within `limit` of real
    // time. True at once once the clock runs free.
    bool advance(std::chrono::nanoseconds step, std::chrono::seconds limit) {
        std::unique_lock lock(mutex_);
        if (running_free_) return true;
        now_ += step;
        turn_.notify_all();
        const bool turned = turn_.wait_for(
            lock, limit, [&] { return server_ended_ || (asleep_until_.has_value() && *asleep_until_ > now_); });
        return turned && !server_ended_;
    }

    // From now on the server's sleep returns at once and waits for nobody,
    // so that a server told to stop wakes to read its flag.
    void run_free() {
        const std::lock_guard lock(mutex_);
        running_free_ = true;
        turn_.notify_all();
    }

    // The server's thread has ended: a failed start-up, say.
    void server_ended() {
        const std::lock_guard lock(mutex_);
        server_ended_ = true;
        turn_.notify_all();
    }

private:
    static constexpr Instant START = Instant{} + std::chrono::hours(1);

    std::mutex mutex_;
    std::condition_variable turn_;
    Instant now_ = START;
    std::optional<Instant> asleep_until_;
    bool running_free_ = false;
    bool server_ended_ = false;
};

}  // namespace ilvo::test
