/*
 * Counts dropped connections per address and turns the counts into one console line, at most once
 * per interval. take_line clears the counts and stamps the time, and print_due prints what
 * take_line returns.
 */
#include "net/drop_report.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/console.h"

namespace ilvo {

void DropReport::count(const HostAddress& host) {
    // This is a linear search over one pair per address, kept in the order the addresses first
    // dropped.
    const auto found = std::ranges::find(counts_, host, &std::pair<HostAddress, std::size_t>::first);
    if (found == counts_.end()) {
        counts_.emplace_back(host, 1);
    } else {
        ++found->second;
    }
}

std::optional<std::string> DropReport::take_line(Duration now) {
    // The first line is never held back, because last_line_ starts empty.
    if (counts_.empty() || (last_line_ && now - *last_line_ < DROP_REPORT_INTERVAL)) return std::nullopt;
    // The address that lost the most is named, the others summed up.
    const auto most = std::ranges::max_element(counts_, {}, &std::pair<HostAddress, std::size_t>::second);
    std::size_t others = 0;
    for (const auto& [host, dropped] : counts_) others += dropped;
    // Example: counts 5, 2 and 1 give "dropped 5 connections from" the first address, "and 3 from
    // 2 other addresses".
    others -= most->second;
    std::string line = fmt::format("[net] dropped {} connection{} from {}", most->second, most->second == 1 ? "" : "s",
                                   host_text(most->first));
    if (counts_.size() > 1) {
        line +=
            fmt::format(" and {} from {} other address{}", others, counts_.size() - 1, counts_.size() == 2 ? "" : "es");
    }
    line += ": too many at once from one address";
    counts_.clear();
    last_line_ = now;
    return line;
}

void DropReport::print_due(Duration now) {
    if (std::optional<std::string> line = take_line(now)) console_out(*line);
}

}  // namespace ilvo
