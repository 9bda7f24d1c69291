#pragma once
// Texts from the network are decoded, never rejected: each invalid UTF-8
// sequence (a character cut by clipping, a stray byte) becomes U+FFFD.

#include <cstdint>
#include <span>
#include <string>

namespace ilvo {

// Replaces each maximal invalid subpart with U+FFFD, as Unicode recommends.
std::string decode_utf8_lenient(std::span<const std::uint8_t> bytes);

}  // namespace ilvo
