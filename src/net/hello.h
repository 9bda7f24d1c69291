#pragma once
// The handshake on the control channel. After ENet connects, the client sends
// a hello: protocol id (u64), client id (u64) and 256 bytes of user data, 272
// bytes little-endian. The server answers with the accept message, or ends the
// connection with ConnectionDenied (net/admission.h decides which, and when).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "net/net_settings.h"

namespace ilvo {

constexpr std::size_t USER_DATA_SIZE = 256;
constexpr std::size_t HELLO_SIZE = 8 + 8 + USER_DATA_SIZE;
// Only this much of the player name travels in the user data.
constexpr std::size_t USER_DATA_NAME_BYTES = 24;

using UserData = std::array<std::uint8_t, USER_DATA_SIZE>;

struct Hello {
    std::uint64_t protocol_id = NET_PROTOCOL_ID;
    ClientId client_id = 0;
    UserData user_data{};

    bool operator==(const Hello&) const = default;
};

constexpr std::array<std::uint8_t, 1> ACCEPT_MESSAGE{1};

// The first at most 24 bytes of the name, the rest zero.
UserData make_user_data(std::string_view player_name);

std::array<std::uint8_t, HELLO_SIZE> encode_hello(const Hello& hello);

// Nothing unless the bytes are exactly one hello.
std::optional<Hello> decode_hello(std::span<const std::uint8_t> bytes);

bool is_accept_message(std::span<const std::uint8_t> bytes);

}  // namespace ilvo
