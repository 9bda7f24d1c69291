#pragma once
// Waiting for a write lock another connection holds. Each time a statement
// finds the lock taken, SQLite asks the connection's busy handler whether to
// try again; the handler waits one step first, while its allowance lasts,
// and past it the statement fails with "database is locked". The server's
// own checkpointer takes the lock only for moments (when it finds the log's
// index half updated by the writer's last commit and takes the lock to read
// it again), which a step or two covers; another program may hold it for as
// long as it likes, so the server bounds the waits of a whole tick, not
// those of one statement.

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>

struct sqlite3;

namespace ilvo {

inline constexpr std::chrono::milliseconds LOCK_WAIT_STEP{1};

// The steps of LOCK_WAIT_STEP a connection may wait until its next allowance.
struct LockWaits {
    // For one lock: a connection that is given no allowance waits about as
    // long as SQLite's busy timeout of 100 ms would.
    int per_lock = 100;
    // Over every lock met.
    int in_all = std::numeric_limits<int>::max();
    // Told once when one lock is still held after this many steps, so that a
    // long wait can say why it is long.
    int notice_after = std::numeric_limits<int>::max();
    // Initialised like the fields above, so that an allowance may leave it out.
    std::function<void()> notice{};
};

// What the waits came to over the connection's life, for tests: the times
// SQLite found a lock taken and asked, and those it was told to give up.
struct LockWaitCounts {
    std::uint64_t asked = 0;
    std::uint64_t refused = 0;
};

// A connection's busy handler. It lives at a fixed address for as long as
// the connection it is attached to.
class LockWaiter {
public:
    LockWaiter() = default;
    LockWaiter(const LockWaiter&) = delete;
    LockWaiter& operator=(const LockWaiter&) = delete;

    void attach(sqlite3* connection);
    // Replaces what is left of the last allowance.
    void allow(LockWaits waits);
    const LockWaitCounts& counts() const { return counts_; }

private:
    static int on_busy(void* self, int calls_for_lock);
    bool wait_step(int calls_for_lock);

    LockWaits waits_{};
    int steps_left_ = waits_.in_all;
    bool noticed_ = false;
    LockWaitCounts counts_{};
};

}  // namespace ilvo
