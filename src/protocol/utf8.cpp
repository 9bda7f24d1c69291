#include "protocol/utf8.h"

#include <algorithm>
#include <cstdint>

#include <unicode/utf8.h>

namespace ilvo {

std::string decode_utf8_lenient(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Strings on the wire hold at most 255 bytes, but keep the index in range for any span.
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes.data(), i, length, c);
        if (c < 0) c = 0xFFFD;
        std::uint8_t encoded[U8_MAX_LENGTH];
        std::int32_t n = 0;
        U8_APPEND_UNSAFE(encoded, n, c);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace ilvo
