#pragma once
// The bytes every payload is made of: little-endian packed fields appended to
// a growing buffer, and a cursor that checks each read against the end.
// Received bytes are untrusted: no read ever looks past the end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo {

using Message = std::vector<std::uint8_t>;
using Bytes = std::span<const std::uint8_t>;

// The longest string a count byte can announce.
constexpr std::size_t MAX_STR_BYTES = 255;

void write_u8(Message& buffer, std::uint8_t value);
void write_i8(Message& buffer, std::int8_t value);
void write_u16(Message& buffer, std::uint16_t value);
void write_i16(Message& buffer, std::int16_t value);
void write_u32(Message& buffer, std::uint32_t value);
void write_i32(Message& buffer, std::int32_t value);
void write_f32(Message& buffer, float value);
void write_bytes(Message& buffer, Bytes bytes);

// Writes min(size, 255) as the count, then that many bytes: a longer text is
// clipped, even inside a multi-byte character.
void write_str(Message& buffer, std::string_view text);

// Overwrites two bytes already written (counts patched after the fact).
void patch_u16(Message& buffer, std::size_t offset, std::uint16_t value);

// The checked read position over a received message. Every read either takes
// all the bytes it needs or fails and leaves the position where it was.
class MessageCursor {
public:
    explicit MessageCursor(Bytes bytes, std::size_t start = 0);

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

    std::optional<std::uint8_t> read_u8();
    std::optional<std::int8_t> read_i8();
    std::optional<std::uint16_t> read_u16();
    std::optional<std::int16_t> read_i16();
    std::optional<std::uint32_t> read_u32();
    std::optional<std::int32_t> read_i32();
    std::optional<float> read_f32();

    template <std::size_t N>
    std::optional<std::array<std::uint8_t, N>> read_array() {
        const std::optional<Bytes> bytes = take(N);
        if (!bytes) return std::nullopt;
        std::array<std::uint8_t, N> out{};
        std::memcpy(out.data(), bytes->data(), N);
        return out;
    }

    // The next `count` bytes, or none when fewer remain.
    std::optional<Bytes> take(std::size_t count);

private:
    Bytes bytes_;
    std::size_t position_;
};

// A count byte and that many bytes, decoded leniently: invalid UTF-8 becomes
// U+FFFD. None when the count or the counted bytes are missing.
std::optional<std::string> read_str(MessageCursor& cursor);

}  // namespace ilvo
