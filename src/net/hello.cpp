/*
 * Builds and parses the handshake hello as 272 little-endian bytes, and builds its user data from
 * a player name.
 */
#include "net/hello.h"

#include <algorithm>

namespace ilvo {
namespace {

// Least significant byte first: 0x0102 is written as 02 01 followed by six zeros.
void write_u64(std::uint8_t* out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t read_u64(const std::uint8_t* in) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace

UserData make_user_data(std::string_view player_name) {
    UserData data{};
    // A 30-byte name keeps only its first 24 bytes; the bytes after the name stay zero.
    const std::size_t count = std::min(player_name.size(), USER_DATA_NAME_BYTES);
    std::copy_n(player_name.begin(), count, data.begin());
    return data;
}

std::array<std::uint8_t, HELLO_SIZE> encode_hello(const Hello& hello) {
    std::array<std::uint8_t, HELLO_SIZE> bytes{};
    write_u64(bytes.data(), hello.protocol_id);
    write_u64(bytes.data() + 8, hello.client_id);
    // The user data fills bytes 16 to 271, right after the two ids.
    std::copy(hello.user_data.begin(), hello.user_data.end(), bytes.begin() + 16);
    return bytes;
}

std::optional<Hello> decode_hello(std::span<const std::uint8_t> bytes) {
    // A span that is too short or too long is refused before any read, so the reads stay inside
    // it.
    if (bytes.size() != HELLO_SIZE) return std::nullopt;
    Hello hello;
    hello.protocol_id = read_u64(bytes.data());
    hello.client_id = read_u64(bytes.data() + 8);
    std::copy_n(bytes.begin() + 16, USER_DATA_SIZE, hello.user_data.begin());
    return hello;
}

// True only for exactly the one-byte accept message; an empty span fails.
bool is_accept_message(std::span<const std::uint8_t> bytes) { return std::ranges::equal(bytes, ACCEPT_MESSAGE); }

}  // namespace ilvo
