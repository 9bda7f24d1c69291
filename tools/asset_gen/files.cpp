/*
 * Writes generated output to disk, creating any missing parent folders first. Filesystem and
 * stream failures become Error values that name the path. Both writers and the copy go through
 * make_parent, so callers never create folders themselves.
 */
#include "asset_gen/files.h"

#include <fmt/format.h>
#include <fmt/std.h>

#include <fstream>
#include <system_error>

namespace ilvo::assets {
namespace {

// Uses the error_code overload, so a failure comes back as an Error and does not throw; folders
// that already exist are not an error.
Status make_parent(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return Error{fmt::format("cannot create {}: {}", path.parent_path(), error.message())};
    return {};
}

}  // namespace

Status write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (auto made = make_parent(path); !made) return made;
    // trunc drops any earlier contents, so a second run replaces the file and never appends to it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check makes a failed flush show up in the stream state, along with a
    // failed open or write.
    out.close();
    if (!out) return Error{fmt::format("cannot write {}", path)};
    return {};
}

Status write_file(const std::filesystem::path& path, std::string_view text) {
    // Views the text's own bytes and hands them to the binary writer; no terminator is written.
    return write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Status copy_file_to(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto made = make_parent(to); !made) return made;
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return Error{fmt::format("cannot copy {} to {}: {}", from, to, error.message())};
    return {};
}

}  // namespace ilvo::assets
