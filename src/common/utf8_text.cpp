/*
 * Wraps ICU's UTF-8 macro and string conversions in helpers that treat byte strings as UTF-8.
 * Every scan advances with next_code_point, so an ill-formed sequence is stepped over as one unit
 * and counts as a character that is not white space. Lower-casing converts to UTF-16, maps the
 * case there and converts back.
 */
#include "common/utf8_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace ilvo {
namespace {

// Decodes the code point at `pos` and moves past it; negative when ill-formed,
// in which case `pos` moves past the maximal ill-formed part only.
UChar32 next_code_point(std::string_view text, std::size_t& pos) {
    UChar32 c = 0;
    // U8_NEXT sets c negative for an ill-formed sequence and advances pos by at least one byte
    // when pos < size, so the callers' loops always end.
    U8_NEXT(text.data(), pos, text.size(), c);
    return c;
}

// UTF-8 to UTF-16 with U+FFFD for each ill-formed sequence.
std::u16string to_utf16(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    const auto size = static_cast<std::int32_t>(text.size());
    // This first pass has no buffer and only measures: ICU reports the needed length with a
    // buffer-overflow status, which is why status is reset before the real conversion.
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), size, 0xFFFD, nullptr, &status);
    std::u16string out(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), length, &length, text.data(), size, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    return out;
}

std::string to_utf8(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    const auto size = static_cast<std::int32_t>(text.size());
    // Uses the same measure-then-fill pattern as to_utf16.
    u_strToUTF8(nullptr, 0, &length, text.data(), size, &status);
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, &length, text.data(), size, &status);
    if (U_FAILURE(status)) return {};
    return out;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (next_code_point(text, pos) < 0) return false;
    }
    return true;
}

char32_t next_code_point_lossy(std::string_view text, std::size_t& pos) {
    const UChar32 c = next_code_point(text, pos);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

std::string lossy_utf8(std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        if (next_code_point(bytes, pos) < 0) {
            // These are the UTF-8 bytes of U+FFFD. Well-formed sequences are copied byte for byte,
            // so valid input comes back unchanged.
            result += "\xEF\xBF\xBD";
        } else {
            result.append(bytes.substr(start, pos - start));
        }
    }
    return result;
}

std::size_t count_chars(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        // Counts each byte that is not a continuation byte (10xxxxxx), which is each lead byte.
        // For example, "é" is C3 A9 and counts as 1.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t field_start = 0;
    bool in_field = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const UChar32 c = next_code_point(text, pos);
        // An ill-formed sequence is not white space, so it starts or continues a field.
        const bool space = c >= 0 && u_isUWhiteSpace(c);
        if (space && in_field) {
            fields.push_back(text.substr(field_start, start - field_start));
            in_field = false;
        } else if (!space && !in_field) {
            field_start = start;
            in_field = true;
        }
    }
    // A field that runs to the end of the text has no space after it to close it.
    if (in_field) fields.push_back(text.substr(field_start));
    return fields;
}

bool has_white_space(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const UChar32 c = next_code_point(text, pos);
        if (c >= 0 && u_isUWhiteSpace(c)) return true;
    }
    return false;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    // The loop stops at the end of the text, so a trailing line feed adds no empty last line:
    // "a\n" gives one line, and "\n\n" gives two empty ones.
    while (pos < text.size()) {
        const std::size_t feed = text.find('\n', pos);
        if (feed == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        std::string_view line = text.substr(pos, feed - pos);
        // Only a carriage return right before the line feed is dropped. For "a\r\nb" the lines are
        // "a" and "b".
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = feed + 1;
    }
    return lines;
}

std::string lower_case_text(std::string_view text) {
    // ICU counts in 32 bits; a lower-cased text may be three times as long.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 3)) return {};
    const std::u16string source = to_utf16(text);
    UErrorCode status = U_ZERO_ERROR;
    const auto size = static_cast<std::int32_t>(source.size());
    // The root locale: no Turkish or Lithuanian special cases, on every machine alike.
    const std::int32_t length = u_strToLower(nullptr, 0, source.data(), size, "", &status);
    std::u16string lower(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    u_strToLower(lower.data(), length, source.data(), size, "", &status);
    // Any ICU failure gives the empty text, the same result as an over-long input.
    if (U_FAILURE(status)) return {};
    return to_utf8(lower);
}

}  // namespace ilvo
