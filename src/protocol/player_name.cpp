#include "protocol/player_name.h"

#include <cstdint>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace ilvo {
namespace {

bool is_name_char(UChar32 c) {
    if (c == '-' || c == '_') return true;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const std::int8_t type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// UTF-8 to UTF-16 with U+FFFD for invalid sequences; names are short, so the
// length always fits.
std::vector<UChar> to_utf16(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()), 0xFFFD,
                         nullptr, &status);
    std::vector<UChar> out(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), length, &length, text.data(), static_cast<std::int32_t>(text.size()), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status)) return {};
    return out;
}

std::string to_utf8(const std::vector<UChar>& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    const auto size = static_cast<std::int32_t>(text.size());
    u_strToUTF8(nullptr, 0, &length, text.data(), size, &status);
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, &length, text.data(), size, &status);
    if (U_FAILURE(status)) return {};
    return out;
}

}  // namespace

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
        if (c < 0 || !is_name_char(c)) return false;
        ++chars;
    }
    return chars >= MIN_NAME_CHARS && chars <= MAX_NAME_CHARS;
}

std::string lower_case_name(std::string_view name) {
    const std::vector<UChar> source = to_utf16(name);
    UErrorCode status = U_ZERO_ERROR;
    const auto size = static_cast<std::int32_t>(source.size());
    // The root locale: no Turkish or Lithuanian special cases, on every machine alike.
    const std::int32_t length = u_strToLower(nullptr, 0, source.data(), size, "", &status);
    std::vector<UChar> lower(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    u_strToLower(lower.data(), length, source.data(), size, "", &status);
    if (U_FAILURE(status)) return {};
    return to_utf8(lower);
}

}  // namespace ilvo
