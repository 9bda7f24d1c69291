#pragma once
// One description of a record's fields drives both its writer and its reader,
// so the two cannot drift apart. A record lists its wire fields in order with
//   static auto fields(auto& self) { return std::tie(self.a, self.b); }
// and write_fields / read_fields walk that list.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "protocol/message.h"
#include "protocol/tags.h"

namespace ilvo {

inline void write_field(Message& buffer, std::uint8_t value) { write_u8(buffer, value); }
inline void write_field(Message& buffer, std::int8_t value) { write_i8(buffer, value); }
inline void write_field(Message& buffer, std::uint16_t value) { write_u16(buffer, value); }
inline void write_field(Message& buffer, std::int16_t value) { write_i16(buffer, value); }
inline void write_field(Message& buffer, std::uint32_t value) { write_u32(buffer, value); }
inline void write_field(Message& buffer, std::int32_t value) { write_i32(buffer, value); }
inline void write_field(Message& buffer, float value) { write_f32(buffer, value); }
inline void write_field(Message& buffer, const std::string& value) { write_str(buffer, value); }

template <std::size_t N>
void write_field(Message& buffer, const std::array<std::uint8_t, N>& value) {
    write_bytes(buffer, value);
}

template <class Enum>
    requires std::is_enum_v<Enum>
void write_field(Message& buffer, Enum value) {
    write_field(buffer, static_cast<std::underlying_type_t<Enum>>(value));
}

namespace detail {

template <class T>
bool assign(const std::optional<T>& read, T& out) {
    if (!read) return false;
    out = *read;
    return true;
}

}  // namespace detail

inline bool read_field(MessageCursor& cursor, std::uint8_t& out) { return detail::assign(cursor.read_u8(), out); }
inline bool read_field(MessageCursor& cursor, std::int8_t& out) { return detail::assign(cursor.read_i8(), out); }
inline bool read_field(MessageCursor& cursor, std::uint16_t& out) { return detail::assign(cursor.read_u16(), out); }
inline bool read_field(MessageCursor& cursor, std::int16_t& out) { return detail::assign(cursor.read_i16(), out); }
inline bool read_field(MessageCursor& cursor, std::uint32_t& out) { return detail::assign(cursor.read_u32(), out); }
inline bool read_field(MessageCursor& cursor, std::int32_t& out) { return detail::assign(cursor.read_i32(), out); }
inline bool read_field(MessageCursor& cursor, float& out) { return detail::assign(cursor.read_f32(), out); }
inline bool read_field(MessageCursor& cursor, std::string& out) { return detail::assign(read_str(cursor), out); }

template <std::size_t N>
bool read_field(MessageCursor& cursor, std::array<std::uint8_t, N>& out) {
    return detail::assign(cursor.read_array<N>(), out);
}

// Enums travel as their underlying value; whether the value names a member is
// for the reader of the record to decide.
template <class Enum>
    requires std::is_enum_v<Enum>
bool read_field(MessageCursor& cursor, Enum& out) {
    std::underlying_type_t<Enum> raw{};
    if (!read_field(cursor, raw)) return false;
    out = static_cast<Enum>(raw);
    return true;
}

template <class Record>
void write_fields(Message& buffer, const Record& record) {
    std::apply([&](const auto&... field) { (write_field(buffer, field), ...); }, Record::fields(record));
}

// Reads the fields in order; false as soon as one is missing.
template <class Record>
bool read_fields(MessageCursor& cursor, Record& record) {
    return std::apply([&](auto&... field) { return (read_field(cursor, field) && ...); }, Record::fields(record));
}

// A tagged message: the record's tag byte, then its fields.
template <class Record>
Message encode_tagged(const Record& record) {
    Message buffer;
    write_u8(buffer, tag_byte(Record::TAG));
    write_fields(buffer, record);
    return buffer;
}

// Reads a record whose fields follow the tag byte; none when one is missing.
// Bytes after the last field are ignored.
template <class Record>
std::optional<Record> read_tagged(Bytes message) {
    if (message.empty()) return std::nullopt;
    MessageCursor cursor(message, 1);
    Record record{};
    if (!read_fields(cursor, record)) return std::nullopt;
    return record;
}

}  // namespace ilvo
