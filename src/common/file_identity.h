#pragma once
// Which file a name or a descriptor leads to: every name of one file (a hard
// link, a symlink to it, its new name after a rename) gives the same, and a
// file put under a name in place of another gives a different one.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace ilvo {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

FileIdentity identity_of(const struct stat& info);

// The file `path` leads to now, symbolic links followed; none when nothing
// is there or it cannot be looked up.
std::optional<FileIdentity> identity_of_file_at(const std::string& path);

}  // namespace ilvo
