#pragma once
// One description of a record's fields drives both its writer and its reader,
// so the two cannot drift apart. A record lists its wire fields in order with
//   static auto fields(auto& self) { return std::tie(self.a, self.b); }
// and write_fields / read_fields walk that list.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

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

// A player slot, recipe index or tool item as an int16, -1 for none. Only
// indexes up to 32767 travel as themselves; the player slots and the recipe
// catalogue keep every index they hand out below that.
constexpr std::int16_t NO_SIGNED_INDEX = -1;
constexpr std::uint16_t MAX_SIGNED_INDEX = 32767;
inline void write_field(Message& buffer, const std::optional<std::uint16_t>& index) {
    write_i16(buffer, index ? static_cast<std::int16_t>(*index) : NO_SIGNED_INDEX);
}

// An optional text is a string, the empty string for none.
inline void write_field(Message& buffer, const std::optional<std::string>& text) {
    write_str(buffer, text ? std::string_view(*text) : std::string_view());
}

template <std::size_t N>
void write_field(Message& buffer, const std::array<std::uint8_t, N>& value) {
    write_bytes(buffer, value);
}

template <class Enum>
requires std::is_enum_v<Enum>
void write_field(Message& buffer, Enum value) { write_field(buffer, static_cast<std::underlying_type_t<Enum>>(value)); }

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

// -1 is none; any other value is the index its 16 bits spell.
inline bool read_field(MessageCursor& cursor, std::optional<std::uint16_t>& out) {
    const std::optional<std::int16_t> value = cursor.read_i16();
    if (!value) return false;
    out = *value == NO_SIGNED_INDEX ? std::nullopt : std::optional(static_cast<std::uint16_t>(*value));
    return true;
}

inline bool read_field(MessageCursor& cursor, std::optional<std::string>& out) {
    std::optional<std::string> text = read_str(cursor);
    if (!text) return false;
    out = text->empty() ? std::nullopt : std::move(text);
    return true;
}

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

// A tie of fields, written in order. Types defined elsewhere (catalogue
// entries) describe their wire fields with such a tie instead of a member.
template <class Tie>
void write_field_list(Message& buffer, const Tie& fields) {
    std::apply([&](const auto&... field) { (write_field(buffer, field), ...); }, fields);
}

// Reads a tie of fields in order; false as soon as one is missing.
template <class Tie>
bool read_field_list(MessageCursor& cursor, const Tie& fields) {
    return std::apply([&](auto&... field) { return (read_field(cursor, field) && ...); }, fields);
}

template <class Record>
void write_fields(Message& buffer, const Record& record) {
    write_field_list(buffer, Record::fields(record));
}

template <class Record>
bool read_fields(MessageCursor& cursor, Record& record) {
    return read_field_list(cursor, Record::fields(record));
}

// Writes min(size, the largest Count) as the count, then that many entries,
// so the count always says how many follow.
template <std::unsigned_integral Count, class Entry, class WriteEntry>
void write_counted(Message& buffer, std::span<const Entry> entries, WriteEntry write_entry) {
    const std::size_t count = std::min<std::size_t>(entries.size(), std::numeric_limits<Count>::max());
    write_field(buffer, static_cast<Count>(count));
    for (const Entry& entry : entries.first(count)) write_entry(buffer, entry);
}

// Reads a Count and that many entries with read_entry (cursor, Entry&) -> bool;
// none, with the cursor unmoved, as soon as one is missing.
template <std::unsigned_integral Count, class Entry, class ReadEntry>
std::optional<std::vector<Entry>> read_counted(MessageCursor& cursor, ReadEntry read_entry) {
    MessageCursor probe = cursor;
    Count count = 0;
    if (!read_field(probe, count)) return std::nullopt;
    std::vector<Entry> entries;
    // Every entry takes at least one byte: a count larger than the bytes left
    // reserves no more than those.
    entries.reserve(std::min<std::size_t>(count, probe.remaining()));
    for (Count i = 0; i < count; ++i) {
        if (!read_entry(probe, entries.emplace_back())) return std::nullopt;
    }
    cursor = probe;
    return entries;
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
std::optional<Record> decode_tagged(Bytes message) {
    if (message.empty()) return std::nullopt;
    MessageCursor cursor(message, 1);
    Record record{};
    if (!read_fields(cursor, record)) return std::nullopt;
    return record;
}

}  // namespace ilvo
