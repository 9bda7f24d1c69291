/*
 * Shares one atomic counter among the threads, the caller included; each takes the next index
 * until count is reached, and the jthreads join when the function returns.
 */
#include "common/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace ilvo {

void parallel_for(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto take_until_done = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) work(i);
    };
    // Zero workers counts as one, and no more threads start than there are indices, so a count of
    // 0 starts none.
    const std::size_t running = std::min<std::size_t>(std::max(workers, 1u), count);
    std::vector<std::jthread> threads;
    for (std::size_t t = 1; t < running; ++t) threads.emplace_back(take_until_done);
    take_until_done();
}

}  // namespace ilvo
