/*
 * Turns toml++ documents into typed records whose errors point into the source text. `SourceMap`
 * converts toml++ line and code-point column positions into byte offsets. `RecordReader` attaches
 * those offsets to every `ReadError` while its `read` overloads check each value's kind and range.
 * `keys_in_file_order` restores the file order that toml++ drops, so the first error reported is
 * the first one in the file. `parse_toml` rewords toml++'s overflow errors, and
 * `format_read_error` lays out any error with its line, its column and carets.
 */
#include "items/toml_records.h"

#include "common/decimal_text.h"
#include "common/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ilvo {
namespace {

// A string as the messages quote it: in double quotes, with escapes for the
// characters that would not show.
std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            case '\0': result += "\\0"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    result += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
                } else {
                    result.push_back(c);
                }
        }
    }
    result.push_back('"');
    return result;
}

// Floats are shown with a decimal point even when whole ("2.0").
std::string float_text(double value) {
    std::string text = shortest_decimal(value);
    // Only a finite value whose text has no point gains ".0", so inf and nan keep their text from
    // `shortest_decimal`.
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

// toml++ refuses a number beyond 64 bits as a syntax error in words of its
// own; it is a bad value, worded as the records word it.
std::optional<std::string_view> overflow_message(std::string_view description) {
    if (!description.starts_with("Error while parsing ")) return std::nullopt;
    // An integer error is rewritten only when it has the 64-bit wording; any other integer error
    // keeps toml++'s own text.
    if (description.find(" integer: ") != std::string_view::npos) {
        if (description.ends_with("' is not representable in 64 bits")) return "integer number overflowed";
        return std::nullopt;
    }
    // A floating-point error counts as an overflow with either of the two endings below.
    if (description.starts_with("Error while parsing floating-point: ") &&
        (description.ends_with("' could not be interpreted as a value") ||
         description.ends_with("' is not representable in 64 bits"))) {
        return "floating-point number overflowed";
    }
    return std::nullopt;
}

// toml++ points just past such a number; the message marks the number itself.
TextSpan number_ending_at(std::string_view text, std::size_t end) {
    // Letters cover exponents, base prefixes and words such as inf. Underscores, signs and points
    // can also appear inside a TOML number.
    const auto in_number = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' ||
               c == '+' || c == '-';
    };
    end = std::min(end, text.size());
    std::size_t begin = end;
    while (begin > 0 && in_number(text[begin - 1])) --begin;
    return TextSpan{begin, end};
}

}  // namespace

std::string format_read_error(std::string_view text, const ReadError& error) {
    // With no position there is nothing to point at, so only the message is returned.
    if (!error.span) return error.message + "\n";
    const std::size_t begin = std::min(error.span->begin, text.size());
    // Both ends are clamped into the text, and `end` is never before `begin`.
    const std::size_t end = std::max(begin, std::min(error.span->end, text.size()));
    // npos + 1 wraps to 0: the first line starts the text.
    const std::size_t line_start = begin == 0 ? 0 : text.rfind('\n', begin - 1) + 1;
    // The shown line runs up to the next newline or to the end of the text.
    const std::size_t line_end = std::min(text.find('\n', begin), text.size());
    const std::string_view line_text = text.substr(line_start, line_end - line_start);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + begin, '\n'));
    // The column counts characters through `count_chars`, so a multi-byte letter moves it by one.
    const std::size_t column = 1 + count_chars(text.substr(line_start, begin - line_start));
    const std::size_t chars_left = count_chars(text.substr(begin, line_end - begin));
    // At least one caret, and the carets stop at the end of the line when the span runs onto later
    // lines.
    const std::size_t carets = std::max<std::size_t>(1, std::min(end - begin, chars_left));
    const std::string gutter(fmt::formatted_size("{}", line) + 1, ' ');
    // The caret line puts `column` spaces after "|". Column 1 gives one space, which places the
    // caret under the first character after "| ".
    return fmt::format("TOML parse error at line {}, column {}\n{}|\n{} | {}\n{}|{}{}\n{}\n", line, column, gutter,
                       line, line_text, gutter, std::string(column, ' '), std::string(carets, '^'), error.message);
}

SourceMap::SourceMap(std::string_view text) : text_(text) {
    // Offset 0 always starts the first line, so a text without newlines has exactly one entry.
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') line_starts_.push_back(i + 1);
    }
}

// toml++ counts lines from 1 and columns in code points from 1.
std::size_t SourceMap::offset_of(const toml::source_position& position) const {
    if (position.line == 0) return 0;
    // A line past the last one is clamped to the last line.
    const std::size_t line = std::min<std::size_t>(position.line, line_starts_.size()) - 1;
    std::size_t offset = line_starts_[line];
    // Steps over column − 1 code points, skipping UTF-8 continuation bytes (10xxxxxx), and stops
    // at the end of the line. Column 3 of "éab" reaches offset 3, the 'b'.
    for (std::size_t step = 1; step < position.column && offset < text_.size() && text_[offset] != '\n'; ++step) {
        ++offset;
        while (offset < text_.size() && (static_cast<unsigned char>(text_[offset]) & 0xC0) == 0x80) ++offset;
    }
    return offset;
}

TextSpan SourceMap::span_of(const toml::source_region& region) const {
    return TextSpan{offset_of(region.begin), offset_of(region.end)};
}

std::string_view SourceMap::text_of(const toml::source_region& region) const {
    const TextSpan span = span_of(region);
    // If the end maps before the begin, the view is empty.
    return text_.substr(span.begin, std::max(span.begin, span.end) - span.begin);
}

RecordReader::RecordReader(std::string_view text) : source_(text) {}

ReadError RecordReader::error_at(const toml::node& node, std::string message) const {
    return ReadError{std::move(message), source_.span_of(node.source())};
}

ReadError RecordReader::invalid_type(const toml::node& node, std::string_view expected) const {
    std::string found;
    switch (node.type()) {
        // Strings are quoted with escapes and floats always show a point. The date kinds below
        // show their source text as written.
        case toml::node_type::string: found = "string " + quoted(node.as_string()->get()); break;
        case toml::node_type::integer: found = fmt::format("integer `{}`", node.as_integer()->get()); break;
        case toml::node_type::floating_point:
            found = fmt::format("floating point `{}`", float_text(node.as_floating_point()->get()));
            break;
        case toml::node_type::boolean: found = fmt::format("boolean `{}`", node.as_boolean()->get()); break;
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time: found = fmt::format("date-time `{}`", source_.text_of(node.source())); break;
        case toml::node_type::array: found = "sequence"; break;
        case toml::node_type::table: found = "map"; break;
        case toml::node_type::none: found = "nothing"; break;
    }
    return error_at(node, fmt::format("invalid type: {}, expected {}", found, expected));
}

std::vector<std::pair<std::string_view, const toml::node*>> RecordReader::keys_in_file_order(
    const toml::table& table) const {
    // toml++ keeps a table's keys sorted by name; each key's own position gives file order.
    struct Entry {
        std::size_t offset;
        std::string_view key;
        const toml::node* value;
    };
    std::vector<Entry> entries;
    for (const auto& [key, value] : table) {
        // Each key's own start offset is the sort key. The node pointers point into the table, so
        // the table must outlive the result.
        entries.push_back({source_.offset_of(key.source().begin), key.str(), &value});
    }
    // Being stable, the sort keeps toml++'s order for any keys that share an offset.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
    std::vector<std::pair<std::string_view, const toml::node*>> keys;
    for (const Entry& entry : entries) keys.emplace_back(entry.key, entry.value);
    return keys;
}

std::optional<ReadError> RecordReader::read(const toml::node& node, std::string& out) const {
    const toml::value<std::string>* value = node.as_string();
    if (value == nullptr) return invalid_type(node, "a string");
    out = value->get();
    return std::nullopt;
}

std::optional<ReadError> RecordReader::read(const toml::node& node, std::optional<std::string>& out) const {
    std::string text;
    // Goes through the plain string read, so a present key must still hold a string. An absent key
    // leaves `out` untouched.
    if (std::optional<ReadError> error = read(node, text)) return error;
    out = std::move(text);
    return std::nullopt;
}

std::optional<ReadError> RecordReader::read(const toml::node& node, float& out) const {
    if (const toml::value<double>* value = node.as_floating_point()) {
        out = static_cast<float>(value->get());
        return std::nullopt;
    }
    // An integer is accepted for a float, so `3` reads as 3.0f.
    if (const toml::value<std::int64_t>* value = node.as_integer()) {
        out = static_cast<float>(value->get());
        return std::nullopt;
    }
    return invalid_type(node, "f32");
}

template <class UInt>
std::optional<ReadError> RecordReader::read_unsigned(const toml::node& node, UInt& out,
                                                     std::string_view expected) const {
    const toml::value<std::int64_t>* value = node.as_integer();
    if (value == nullptr) return invalid_type(node, expected);
    const std::int64_t number = value->get();
    // Negatives are rejected first, which makes the unsigned comparison valid. For example, 300
    // read as u8 gives "invalid value: integer `300`, expected u8".
    if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<UInt>::max()) {
        return error_at(node, fmt::format("invalid value: integer `{}`, expected {}", number, expected));
    }
    out = static_cast<UInt>(number);
    return std::nullopt;
}

std::optional<ReadError> RecordReader::read(const toml::node& node, std::uint32_t& out) const {
    return read_unsigned(node, out, "u32");
}

std::optional<ReadError> RecordReader::read(const toml::node& node, std::uint8_t& out) const {
    return read_unsigned(node, out, "u8");
}

std::optional<ReadError> RecordReader::read(const toml::node& node, CountTable& out) const {
    const toml::table* table = node.as_table();
    if (table == nullptr) return invalid_type(node, "a map");
    // Clearing first keeps entries from an earlier read out of the result.
    out.clear();
    // Counts are read in file order, so the first bad count in the file is the one reported.
    for (const auto& [key, value] : keys_in_file_order(*table)) {
        std::uint32_t count = 0;
        if (std::optional<ReadError> error = read(*value, count)) return error;
        out.emplace_back(std::string(key), count);
    }
    // Sorting afterwards makes the stored order independent of the order in the file.
    std::sort(out.begin(), out.end());
    return std::nullopt;
}

Result<toml::table> parse_toml(std::string_view text) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& error) {
        // `span_of` always returns a span, so the overflow branch below can read `span->begin`.
        ReadError read_error{std::string(error.description()), SourceMap(text).span_of(error.source())};
        if (const std::optional<std::string_view> message = overflow_message(error.description())) {
            // The message is replaced, and the span is moved back from toml++'s position to cover
            // the number itself.
            read_error = ReadError{std::string(*message), number_ending_at(text, read_error.span->begin)};
        }
        return Error{format_read_error(text, read_error)};
    }
}

}  // namespace ilvo
