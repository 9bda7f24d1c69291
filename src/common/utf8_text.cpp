#include "common/utf8_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ilvo {
namespace {

// Decodes the code point at `pos` and moves past it; negative when ill-formed,
// in which case `pos` moves past the maximal ill-formed part only.
UChar32 next_code_point(std::string_view text, std::size_t& pos) {
    UChar32 c = 0;
    U8_NEXT(text.data(), pos, text.size(), c);
    return c;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (next_code_point(text, pos) < 0) return false;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string result;
    result.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t start = pos;
        if (next_code_point(bytes, pos) < 0) {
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
        const bool space = c >= 0 && u_isUWhiteSpace(c);
        if (space && in_field) {
            fields.push_back(text.substr(field_start, start - field_start));
            in_field = false;
        } else if (!space && !in_field) {
            field_start = start;
            in_field = true;
        }
    }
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
    while (pos < text.size()) {
        const std::size_t feed = text.find('\n', pos);
        if (feed == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        std::string_view line = text.substr(pos, feed - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = feed + 1;
    }
    return lines;
}

}  // namespace ilvo
