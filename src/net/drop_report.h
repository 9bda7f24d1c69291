#pragma once
// Connections ended because their address held more than its share, counted
// by address and told on the console at most once every DROP_REPORT_INTERVAL,
// so that an operator sees a flood without the flood filling the console.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/admission.h"
#include "net/net_settings.h"

namespace ilvo {

constexpr Duration DROP_REPORT_INTERVAL = std::chrono::seconds(5);

class DropReport {
public:
    void count(const HostAddress& host);
    // The line for what was counted since the last one, when there is
    // something and the last line is DROP_REPORT_INTERVAL old or older at
    // `now`; the count starts again.
    std::optional<std::string> take_line(Duration now);
    // Prints the line take_line gives, if any.
    void print_due(Duration now);

private:
    std::vector<std::pair<HostAddress, std::size_t>> counts_;
    std::optional<Duration> last_line_;
};

}  // namespace ilvo
