/*
 * Packs little-endian fields into a growing byte vector and reads them back through a
 * bounds-checked cursor. The writers only append, except patch_u16, which rewrites two bytes
 * already written so that a count can be filled in once its items are known. MessageCursor holds a
 * span and a position. Every typed read goes through take, the one place that checks the remaining
 * length, so a read that fails leaves the position unchanged. read_str reads on a copy so that a
 * string cut short consumes nothing.
 */
#include "protocol/message.h"

#include <algorithm>
#include <array>
#include <bit>

#include "common/utf8_text.h"

namespace ilvo {
namespace {

// The value's bytes, least significant first, appended in one go.
template <class Unsigned>
void write_le(Message& buffer, Unsigned value) {
    // bytes[i] holds bits 8i to 8i+7: the uint16 0x1234 gives 0x34 then 0x12.
    std::array<std::uint8_t, sizeof(Unsigned)> bytes{};
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
}

// The caller must pass at least sizeof(Unsigned) bytes, which take guarantees; the bytes 0x34,
// 0x12 rebuild 0x1234.
template <class Unsigned>
Unsigned read_le(Bytes bytes) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        // The casts back to Unsigned keep the result from widening, because a uint16 is promoted
        // to int before the shift.
        value = static_cast<Unsigned>(value | static_cast<Unsigned>(static_cast<Unsigned>(bytes[i]) << (8 * i)));
    }
    return value;
}

}  // namespace

void write_u8(Message& buffer, std::uint8_t value) { buffer.push_back(value); }
// The signed values are stored as their two's-complement bits, so -1 goes out as 0xFF.
void write_i8(Message& buffer, std::int8_t value) { buffer.push_back(static_cast<std::uint8_t>(value)); }
void write_u16(Message& buffer, std::uint16_t value) { write_le(buffer, value); }
void write_i16(Message& buffer, std::int16_t value) { write_le(buffer, static_cast<std::uint16_t>(value)); }
void write_u32(Message& buffer, std::uint32_t value) { write_le(buffer, value); }
void write_i32(Message& buffer, std::int32_t value) { write_le(buffer, static_cast<std::uint32_t>(value)); }
// The float's bits go out unchanged, so NaN and infinities travel as they are and the readers must
// check them.
void write_f32(Message& buffer, float value) { write_le(buffer, std::bit_cast<std::uint32_t>(value)); }

void write_bytes(Message& buffer, Bytes bytes) { buffer.insert(buffer.end(), bytes.begin(), bytes.end()); }

void write_str(Message& buffer, std::string_view text) {
    const std::size_t count = std::min(text.size(), MAX_STR_BYTES);
    write_u8(buffer, static_cast<std::uint8_t>(count));
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    write_bytes(buffer, Bytes(data, count));
}

// at() throws std::out_of_range instead of writing when offset + 1 is past the end; the low byte
// comes first, as in write_u16.
void patch_u16(Message& buffer, std::size_t offset, std::uint16_t value) {
    buffer.at(offset) = static_cast<std::uint8_t>(value);
    buffer.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// A start past the end is clamped to the size, so remaining() gives 0 instead of wrapping around.
MessageCursor::MessageCursor(Bytes bytes, std::size_t start)
    : bytes_(bytes), position_(std::min(start, bytes.size())) {}

std::optional<Bytes> MessageCursor::take(std::size_t count) {
    // Comparing with remaining() avoids computing position_ + count, which could overflow for a
    // huge count.
    if (count > remaining()) return std::nullopt;
    // The span views the caller's bytes and is valid only while they live.
    const Bytes out = bytes_.subspan(position_, count);
    position_ += count;
    return out;
}

std::optional<std::uint8_t> MessageCursor::read_u8() {
    const std::optional<Bytes> bytes = take(1);
    if (!bytes) return std::nullopt;
    return (*bytes)[0];
}

std::optional<std::int8_t> MessageCursor::read_i8() {
    const std::optional<std::uint8_t> value = read_u8();
    if (!value) return std::nullopt;
    // 0xFF reads back as -1.
    return static_cast<std::int8_t>(*value);
}

std::optional<std::uint16_t> MessageCursor::read_u16() {
    const std::optional<Bytes> bytes = take(2);
    if (!bytes) return std::nullopt;
    return read_le<std::uint16_t>(*bytes);
}

std::optional<std::int16_t> MessageCursor::read_i16() {
    const std::optional<std::uint16_t> value = read_u16();
    if (!value) return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

std::optional<std::uint32_t> MessageCursor::read_u32() {
    const std::optional<Bytes> bytes = take(4);
    if (!bytes) return std::nullopt;
    return read_le<std::uint32_t>(*bytes);
}

std::optional<std::int32_t> MessageCursor::read_i32() {
    const std::optional<std::uint32_t> value = read_u32();
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<float> MessageCursor::read_f32() {
    const std::optional<std::uint32_t> value = read_u32();
    if (!value) return std::nullopt;
    return std::bit_cast<float>(*value);
}

std::optional<std::string> read_str(MessageCursor& cursor) {
    // Read on a copy so that a string cut short consumes nothing.
    MessageCursor probe = cursor;
    const std::optional<std::uint8_t> count = probe.read_u8();
    if (!count) return std::nullopt;
    const std::optional<Bytes> bytes = probe.take(*count);
    if (!bytes) return std::nullopt;
    // The cursor moves only once both parts are present: a count of 10 with 4 bytes left returns
    // none and leaves the count byte unread.
    cursor = probe;
    return lossy_utf8({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

}  // namespace ilvo
