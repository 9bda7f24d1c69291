#pragma once
// Numbers as stored text: shortest round-trip decimals without an exponent,
// and strict decimal readers that accept an optional leading '+'.

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace ilvo {

// The fewest digits that read back as the same value, written out in full
// ("200", "12.5", "0.0000001"); "NaN", "inf" and "-inf" for the rest.
std::string shortest_decimal(float value);
std::string shortest_decimal(double value);

// ASCII digits with an optional leading '+' (and '-' for signed types); the
// whole text must be read and fit the type.
template <std::integral Int>
std::optional<Int> parse_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    }
    Int value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A decimal with optional sign, fraction and exponent, or inf, infinity and
// nan in any letter case; out-of-range values become infinite or zero.
std::optional<float> parse_float(std::string_view text);

}  // namespace ilvo
