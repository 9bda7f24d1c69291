#pragma once
// A typed record layer over toml++: reads the catalogue files into plain
// records, checking every value's kind and range, and reports the first
// problem in file order with the position of the offending text.
//
// Included by the catalogue loaders only; everything else sees plain records.

#include "common/result.h"
#include "items/catalog_file.h"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace ilvo {

// Byte offsets of the offending text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct ReadError {
    std::string message;
    std::optional<TextSpan> span;  // none when the reader knows no position
};

// The message alone on its line when there is no position; otherwise five
// lines: "TOML parse error at line {}, column {}", a gutter, the numbered
// source line, a gutter with carets under the offending text, the message.
std::string format_read_error(std::string_view text, const ReadError& error);

template <class Record, class T>
struct Field {
    std::string_view key;
    T Record::*member;
    bool required;
};

// A record's fields in declared order; `expected` names the record in
// messages ("struct RawItem").
template <class Record, class... T>
struct RecordShape {
    std::string_view expected;
    std::tuple<Field<Record, T>...> fields;
};

// Spelled out for compilers without deduction from aggregate initialisers.
template <class Record, class... T>
RecordShape(std::string_view, std::tuple<Field<Record, T>...>) -> RecordShape<Record, T...>;

// Turns toml++'s positions (line, column in code points) into byte offsets.
class SourceMap {
public:
    explicit SourceMap(std::string_view text);
    std::size_t offset_of(const toml::source_position& position) const;
    TextSpan span_of(const toml::source_region& region) const;
    std::string_view text_of(const toml::source_region& region) const;

private:
    std::string_view text_;
    std::vector<std::size_t> line_starts_;
};

class RecordReader {
public:
    explicit RecordReader(std::string_view text);

    std::optional<ReadError> read(const toml::node& node, std::string& out) const;
    std::optional<ReadError> read(const toml::node& node, std::optional<std::string>& out) const;
    std::optional<ReadError> read(const toml::node& node, float& out) const;
    std::optional<ReadError> read(const toml::node& node, std::uint32_t& out) const;
    std::optional<ReadError> read(const toml::node& node, std::uint8_t& out) const;
    std::optional<ReadError> read(const toml::node& node, CountTable& out) const;

    // Keys are read in file order; required fields are checked afterwards, in
    // declared order. Keys the record does not name are skipped.
    template <class Record, class... T>
    std::optional<ReadError> read_record(const toml::node& node, const RecordShape<Record, T...>& shape,
                                         Record& out) const {
        const toml::table* table = node.as_table();
        if (table == nullptr) return invalid_type(node, shape.expected);
        std::array<bool, sizeof...(T)> seen{};
        // Plain names rather than a structured binding: clang 14, which builds
        // the fuzzers, cannot capture bindings in the lambda below.
        for (const auto& entry : keys_in_file_order(*table)) {
            const std::string_view key = entry.first;
            const toml::node* value = entry.second;
            std::optional<ReadError> error;
            const auto read_field = [&](const auto& field, bool& field_seen) {
                if (key != field.key) return false;
                field_seen = true;
                error = read(*value, out.*field.member);
                return true;
            };
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                (read_field(std::get<I>(shape.fields), seen[I]) || ...);
            }
            (std::index_sequence_for<T...>{});
            if (error) return error;
        }
        std::optional<std::string_view> missing;
        const auto check_present = [&](const auto& field, bool field_seen) {
            if (!missing && field.required && !field_seen) missing = field.key;
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) { (check_present(std::get<I>(shape.fields), seen[I]), ...); }
        (std::index_sequence_for<T...>{});
        if (missing) return error_at(node, fmt::format("missing field `{}`", *missing));
        return std::nullopt;
    }

    template <class Record, class... T>
    std::optional<ReadError> read_list(const toml::node& node, const RecordShape<Record, T...>& shape,
                                       std::vector<Record>& out) const {
        const toml::array* array = node.as_array();
        if (array == nullptr) return invalid_type(node, "a sequence");
        out.clear();
        for (const toml::node& element : *array) {
            Record record{};
            if (std::optional<ReadError> error = read_record(element, shape, record)) return error;
            out.push_back(std::move(record));
        }
        return std::nullopt;
    }

private:
    std::vector<std::pair<std::string_view, const toml::node*>> keys_in_file_order(const toml::table& table) const;
    ReadError error_at(const toml::node& node, std::string message) const;
    ReadError invalid_type(const toml::node& node, std::string_view expected) const;
    template <class UInt>
    std::optional<ReadError> read_unsigned(const toml::node& node, UInt& out, std::string_view expected) const;

    SourceMap source_;
};

// Parses the whole text as TOML and reads the list of records under
// `list_key` at the top level, the one required key there; other top-level
// keys are skipped. The error text is laid out by `format_read_error`.
Result<toml::table> parse_toml(std::string_view text);

template <class Record, class... T>
Result<std::vector<Record>> parse_catalog_list(std::string_view text, std::string_view list_key,
                                               const RecordShape<Record, T...>& shape) {
    Result<toml::table> document = parse_toml(text);
    if (!document) return std::move(document).take_error();
    const toml::node* list = document->get(list_key);
    if (list == nullptr) {
        // The top-level record has no text of its own to point at.
        return Error{format_read_error(text, ReadError{fmt::format("missing field `{}`", list_key), std::nullopt})};
    }
    std::vector<Record> records;
    if (std::optional<ReadError> error = RecordReader(text).read_list(*list, shape, records)) {
        return Error{format_read_error(text, *error)};
    }
    return records;
}

}  // namespace ilvo
