#pragma once
// The port a server announces in its "[server] listening on UDP {port} ..."
// line: a server given port 0 binds the one the system picks, and says which.

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace ilvo::test {

// The port of the first such line among `lines`; none before it is printed.
inline std::optional<std::uint16_t> listening_port(const std::vector<std::string>& lines) {
    static const std::regex listening(R"(\[server\] listening on UDP (\d+) .*)");
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, listening)) return static_cast<std::uint16_t>(std::stoi(match[1]));
    }
    return std::nullopt;
}

}  // namespace ilvo::test
