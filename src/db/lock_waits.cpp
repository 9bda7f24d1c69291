/*
 * Paces SQLite's busy callbacks for one connection against an allowance that allow() resets.
 */
#include "db/lock_waits.h"

#include <sqlite3.h>

#include <thread>
#include <utility>

namespace ilvo {

void LockWaiter::attach(sqlite3* connection) { sqlite3_busy_handler(connection, on_busy, this); }

void LockWaiter::allow(LockWaits waits) {
    waits_ = std::move(waits);
    steps_left_ = waits_.in_all;
    noticed_ = false;
}

// SQLite numbers the calls for one lock from 0; a zero return gives up.
int LockWaiter::on_busy(void* self, int calls_for_lock) {
    return static_cast<LockWaiter*>(self)->wait_step(calls_for_lock) ? 1 : 0;
}

bool LockWaiter::wait_step(int calls_for_lock) {
    counts_.asked += 1;
    // With per_lock 100, calls 0 to 99 wait one step each and call 100 gives up. steps_left_ caps
    // the steps over all locks together.
    if (calls_for_lock >= waits_.per_lock || steps_left_ <= 0) {
        counts_.refused += 1;
        return false;
    }
    // Only allow() clears noticed_, so notice fires at most once per allowance.
    if (calls_for_lock == waits_.notice_after && !noticed_) {
        noticed_ = true;
        if (waits_.notice) waits_.notice();
    }
    steps_left_ -= 1;
    std::this_thread::sleep_for(LOCK_WAIT_STEP);
    return true;
}

}  // namespace ilvo
