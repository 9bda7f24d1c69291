/*
 * Identifies a file by the device and inode numbers from stat, which follows symbolic links; any
 * stat failure gives none.
 */
#include "common/file_identity.h"

#include <sys/stat.h>

namespace ilvo {

FileIdentity identity_of(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileIdentity> identity_of_file_at(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return identity_of(info);
}

}  // namespace ilvo
