/*
 * Writes floats as their shortest round-trip digits without an exponent, and reads floats
 * strictly. shortest asks to_chars for the shortest scientific form, and expand_exponent moves the
 * decimal point by the exponent. parse_float lets from_chars do the reading. On an out-of-range
 * result it uses above_one to choose between infinity and zero, keeping the sign.
 */
#include "common/decimal_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace ilvo {
namespace {

// Lays the shortest scientific form ("1.25e+02") out in full ("125").
std::string expand_exponent(std::string_view scientific) {
    std::string result;
    if (scientific.front() == '-') {
        result.push_back('-');
        scientific.remove_prefix(1);
    }
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    // For "1.25e+02" the digits are "125" and point is 3, giving "125". For "1.5e-03" point is -2,
    // giving "0.0015". For "1.25e+00" point is 1, giving "1.25".
    const long point = static_cast<long>(exponent) + 1;  // digits before the decimal point
    const long count = static_cast<long>(digits.size());
    if (point <= 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-point), '0');
        result += digits;
    } else if (point >= count) {
        result += digits;
        result.append(static_cast<std::size_t>(point - count), '0');
    } else {
        result += digits.substr(0, static_cast<std::size_t>(point));
        result.push_back('.');
        result += digits.substr(static_cast<std::size_t>(point));
    }
    return result;
}

template <std::floating_point Float>
std::string shortest(Float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::array<char, 64> buffer{};
    // Scientific format with no precision gives the shortest digits that read back as the same
    // value.
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    return expand_exponent(std::string_view(buffer.data(), result.ptr));
}

// A well-formed decimal beyond the float range lies far above 1 or far below
// it; the power of ten of its first significant digit tells which, however
// many digits the exponent has.
bool above_one(std::string_view text) {
    if (text.front() == '-') text.remove_prefix(1);
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, e);
    std::int64_t power = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        const bool negative = digits.front() == '-';
        if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
        for (const char digit : digits) {
            // The exponent is clamped at the int32 maximum, so an exponent of any length cannot
            // overflow power.
            power = std::min<std::int64_t>(power * 10 + (digit - '0'), std::numeric_limits<std::int32_t>::max());
        }
        if (negative) power = -power;
    }
    // In "0.00123e5", point is 1 and first is 4, so power becomes 5 - 3 = 2 and the value is above
    // one. In "1234.5" first is 0 and point is 4, which adds 3.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return false;
    if (first < point) {
        power += static_cast<std::int64_t>(point - first - 1);
    } else {
        power -= static_cast<std::int64_t>(first - point);
    }
    return power >= 0;
}

}  // namespace

std::string shortest_decimal(float value) { return shortest(value); }
std::string shortest_decimal(double value) { return shortest(value); }

std::optional<float> parse_float(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    }
    // from_chars also takes "nan(...)", which is no number here.
    if (text.find('(') != std::string_view::npos) return std::nullopt;
    const char* end = text.data() + text.size();
    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec == std::errc() && ptr == end) return value;
    // Only an out-of-range result that used all the text is mapped; anything else, such as
    // trailing characters, is rejected.
    if (ec != std::errc::result_out_of_range || ptr != end) return std::nullopt;
    const float magnitude = above_one(text) ? std::numeric_limits<float>::infinity() : 0.0f;
    // The sign comes from the text, so "-1e-60" gives -0 and "-1e60" gives minus infinity.
    return text.front() == '-' ? -magnitude : magnitude;
}

}  // namespace ilvo
