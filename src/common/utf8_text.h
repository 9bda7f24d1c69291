#pragma once
// UTF-8 checks and splitting shared by the catalogue reader and the stored
// text forms. Character classes come from ICU, not from tables of our own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo {

bool is_valid_utf8(std::string_view text);

// Each ill-formed sequence becomes U+FFFD, as a path shown to people should.
std::string lossy_utf8(std::string_view bytes);

// The code point at `pos`, moving `pos` past it; U+FFFD for an ill-formed
// sequence, past which `pos` moves as lossy_utf8 would. `pos` must be inside
// the text.
char32_t next_code_point_lossy(std::string_view text, std::size_t& pos);

// Number of code points in valid UTF-8 text.
std::size_t count_chars(std::string_view text);

// Splits at runs of Unicode white space; leading and trailing white space
// gives no empty field.
std::vector<std::string_view> split_white_space(std::string_view text);

bool has_white_space(std::string_view text);

// Lines of a stored text: split at each line feed, a carriage return right
// before it belonging to the line ending; a last line without a line feed
// counts, an empty text has no lines.
std::vector<std::string_view> split_lines(std::string_view text);

// The full Unicode lower-case mapping of the root locale (a capital sigma at
// the end of a word becomes a final sigma; one character may become several).
// Each ill-formed sequence becomes U+FFFD; a text too long for ICU gives "".
std::string lower_case_text(std::string_view text);

}  // namespace ilvo
