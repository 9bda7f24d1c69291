/*
 * Validates player names by walking the UTF-8 code points with ICU and classifying each one by its
 * Unicode properties, and lower-cases names through the shared text helper.
 */
#include "protocol/player_name.h"

#include "common/utf8_text.h"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ilvo {

bool is_letter_or_digit(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const std::int8_t type = u_charType(code);
    // Beyond the alphabetic code points, the numeric categories Nd, Nl and No also pass.
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool validate_player_name(std::string_view name) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    // Longer byte strings cannot hold 16 characters; this also keeps the index small.
    if (name.size() > static_cast<std::size_t>(MAX_NAME_CHARS * U8_MAX_LENGTH)) return false;
    const auto length = static_cast<std::int32_t>(name.size());
    std::int32_t i = 0;
    int chars = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative c for an ill-formed sequence, and the whole name is rejected.
        if (c < 0) return false;
        if (c != '-' && c != '_' && !is_letter_or_digit(static_cast<char32_t>(c))) return false;
        ++chars;
    }
    // chars counts code points, so "ab" followed by "é" is 3 characters although it is 4 bytes.
    return chars >= MIN_NAME_CHARS && chars <= MAX_NAME_CHARS;
}

std::string lower_case_name(std::string_view name) { return lower_case_text(name); }

}  // namespace ilvo
