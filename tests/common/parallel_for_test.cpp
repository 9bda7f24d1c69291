#include "common/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace ilvo {
namespace {

// Every index is worked exactly once, whatever the number of items and of
// workers, including none of either.
TEST(ParallelFor, EveryIndexIsWorkedOnce) {
    struct Case {
        const char* name;
        std::size_t count;
        unsigned workers;
    };
    const Case cases[] = {
        {"nothing to do", 0, 4},
        {"no workers asked for", 5, 0},
        {"one worker", 100, 1},
        {"fewer items than workers", 3, 8},
        {"many items", 10'000, 8},
    };
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> visits(c.count);
        parallel_for(c.count, c.workers, [&](std::size_t i) { visits[i].fetch_add(1); });
        for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(visits[i].load(), 1) << c.name << ", index " << i;
    }
}

}  // namespace
}  // namespace ilvo
