#pragma once
// Player names: which ones are allowed, and the one lower-case form that the
// signed login message and every name comparison use.

#include <string>
#include <string_view>

namespace ilvo {

constexpr int MIN_NAME_CHARS = 3;
constexpr int MAX_NAME_CHARS = 16;

// A Unicode letter or digit: alphabetic, or a decimal, letter or other number
// (accented letters and non-Latin digits pass).
bool is_letter_or_digit(char32_t c);

// True for 3 to 16 characters (Unicode scalar values, not bytes), each a
// letter or digit, "-" or "_". Text that is not valid UTF-8 fails.
bool validate_player_name(std::string_view name);

// The full Unicode lower-case mapping (a capital sigma at the end of a word
// becomes a final sigma; one character may become several). Invalid UTF-8 in
// the input becomes U+FFFD.
std::string lower_case_name(std::string_view name);

}  // namespace ilvo
