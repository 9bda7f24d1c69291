#pragma once
// What the server's benchmarks share: a directory for their database, and
// the figures of a list of times.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ilvo::bench {

// A directory of the benchmark's own, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ilvo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The time this thread has run, in microseconds: unlike the wall clock, it
// leaves out the time other processes of a busy machine took the core.
inline double thread_cpu_micros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The value below which `fraction` of the sorted values lie.
inline double percentile(const std::vector<double>& sorted, double fraction) {
    return sorted[static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1))];
}

// Median, p99 and max of the times in microseconds, as counters named
// "{prefix}median_us", "{prefix}p99_us" and "{prefix}max_us".
inline void report_micros(benchmark::State& state, std::vector<double> micros, const std::string& prefix = "") {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters[prefix + "median_us"] = percentile(micros, 0.5);
    state.counters[prefix + "p99_us"] = percentile(micros, 0.99);
    state.counters[prefix + "max_us"] = micros.back();
}

}  // namespace ilvo::bench
