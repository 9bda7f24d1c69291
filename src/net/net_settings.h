#pragma once
// The fixed values of the connection layer. Client and server must agree on
// all of them; none is a tuning knob of the game.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ilvo {

using Duration = std::chrono::nanoseconds;
using ClientId = std::uint64_t;

constexpr std::uint64_t NET_PROTOCOL_ID = 0x4B454C4D4F000006ull;

// Game channels as the game numbers them; ENet's channel 3 is our own control
// channel and never reaches the game.
enum class NetChannel : std::uint8_t { Unreliable = 0, Reliable = 1, ReliableOrdered = 2 };
constexpr std::size_t GAME_CHANNELS = 3;
constexpr std::uint8_t CONTROL_CHANNEL = 3;
constexpr std::size_t ENET_CHANNELS = 4;

// Unacknowledged reliable data a channel may hold, and what a peer may make us
// buffer per channel before the game reads it.
constexpr std::size_t CHANNEL_MEMORY = 5 * 1024 * 1024;
constexpr std::size_t BYTES_PER_TICK = 60000;

// What one client may make the server hold. The largest valid message a
// client can send is an input batch of 255 commands, 9 + 255 x 5 = 1284
// bytes (the reader takes 32 of them and ignores the rest); its login
// request is under 300. A larger message than MAX_CLIENT_MESSAGE ends the
// connection, and so does holding more than MAX_CLIENT_HELD of its data,
// unread messages and packets still arriving together.
constexpr std::size_t MAX_CLIENT_MESSAGE = 1284;
constexpr std::size_t MAX_CLIENT_HELD = 64 * 1024;

// ENet peers beyond the client limit, so that a full server can still answer
// with an explicit refusal. One address may hold as many peers as the clients
// and these together (a whole server behind one router); the server has as
// many again for the other addresses, and ends the oldest peers without an
// answer of the address holding the most when fewer than SPARE_PEERS are free.
constexpr std::size_t SPARE_PEERS = 8;
constexpr std::size_t peers_per_address(std::size_t max_clients) { return max_clients + SPARE_PEERS; }
constexpr std::size_t server_peers(std::size_t max_clients) { return 2 * peers_per_address(max_clients); }

constexpr Duration HELLO_TIMEOUT = std::chrono::seconds(5);
constexpr Duration CONNECT_TIMEOUT = std::chrono::seconds(5);
constexpr Duration RESPONSE_TIMEOUT = std::chrono::seconds(5);
// Byte rates and loss are measured over windows of this much layer time.
constexpr Duration FIGURES_WINDOW = std::chrono::seconds(1);
// How long a host is serviced at shutdown so its disconnects leave.
constexpr std::chrono::milliseconds SHUTDOWN_SERVICE_TIME{100};

constexpr std::size_t channel_index(NetChannel channel) { return static_cast<std::size_t>(channel); }

}  // namespace ilvo
