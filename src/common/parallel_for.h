#pragma once
// Runs a function for every index of a range on a few threads at once, for
// work whose items are independent: each index is taken by exactly one
// thread, and the call returns when all are done.

#include <cstddef>
#include <functional>

namespace ilvo {

// Calls `work(i)` for every i in [0, count) on up to `workers` threads (the
// calling thread is one of them); with one worker, in order on this thread.
void parallel_for(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& work);

}  // namespace ilvo
