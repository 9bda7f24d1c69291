#pragma once
// What the three catalogue files have in common: the file's text, read whole,
// and the top-level record that holds the list of entries.

#include "common/result.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ilvo {

// The top-level record of "items.toml" and "pieces.toml": the entries in file order.
template <class Entry>
struct CatalogFile {
    std::vector<Entry> entries;
};

// A table of item id to count (piece costs, recipe inputs), held in ascending
// byte order of the ids whatever their order in the file.
using CountTable = std::vector<std::pair<std::string, std::uint32_t>>;

// A count list travels behind a count byte.
constexpr std::size_t MAX_COUNT_ENTRIES = 255;

// A text the clients are sent (an id, a name, a station) travels behind a
// length byte: a longer one would reach them clipped, and two ids alike in
// their first bytes would become one.
constexpr std::size_t MAX_SENT_TEXT_BYTES = 255;

// One field's text, named as the refusal names it.
struct SentText {
    std::string_view field;
    std::string_view text;
};

// "{field} is {n} bytes long, at most 255" for the first text longer than
// the clients can be sent; none when every one fits.
std::optional<std::string> overlong_sent_text(std::initializer_list<SentText> texts);

// The whole file as UTF-8 text, or "{path}: {reason}" with the operating
// system's text or "stream did not contain valid UTF-8".
Result<std::string> read_catalog_text(std::string_view path);

// Reads and parses the catalogue at `path` with `parse` (whose error is the
// reader's laid-out message) and refuses more than `max_entries` entries;
// every error text begins with the path.
template <class File>
Result<File> read_catalog_file(std::string_view path, Result<File> (*parse)(std::string_view),
                               std::string_view entry_noun, std::size_t max_entries) {
    Result<std::string> text = read_catalog_text(path);
    if (!text) return std::move(text).take_error();
    Result<File> file = parse(*text);
    if (!file) return Error{fmt::format("{}: {}", path, file.error())};
    if (file->entries.size() > max_entries) {
        return Error{
            fmt::format("{}: too many {} ({}, at most {})", path, entry_noun, file->entries.size(), max_entries)};
    }
    return file;
}

}  // namespace ilvo
