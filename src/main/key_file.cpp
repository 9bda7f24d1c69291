#include "main/key_file.h"

#include "common/console.h"
#include "common/file_descriptor.h"
#include "common/utf8_text.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

namespace ilvo {
namespace {

namespace fs = std::filesystem;

bool is_symbolic_link(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Status write_all(int fd, const std::uint8_t* data, std::size_t size, const fs::path& path) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return os_error(path, errno);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

// The errors of a link that say the file system makes no hard links.
bool makes_no_hard_links(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS; }

// A fresh owner-only file beside `path`, named "{path}.XXXXXX", and its descriptor.
struct TemporaryFile {
    std::string name;
    int fd = -1;
};

Result<TemporaryFile> make_temporary_file(const fs::path& path) {
    TemporaryFile file{path.native() + ".XXXXXX", -1};
    file.fd = ::mkstemp(file.name.data());  // created 0600
    if (file.fd < 0) return os_error(path.parent_path(), errno);
    return file;
}

// Takes the file named `path` away from its name under a name of this
// process's own, so that no other process can reach it while it is checked.
// A rename moves a file from a name once: of two processes taking one file,
// only one gets it. None when there was no file.
Result<std::optional<fs::path>> take_from_its_name(const fs::path& path) {
    Result<TemporaryFile> held = make_temporary_file(path);
    if (!held) return std::move(held).take_error();
    ::close(held->fd);
    if (::rename(path.c_str(), held->name.c_str()) != 0) {
        const int error = errno;
        ::unlink(held->name.c_str());
        if (error == ENOENT) return std::optional<fs::path>();
        return os_error(path, error);
    }
    return std::optional<fs::path>(held->name);
}

constexpr int MAX_SET_ASIDE = 1000;

// Moves a held file to the first free "{path}.bad", "{path}.bad.1", ...
// name, never over an earlier one; none when every name is taken.
Result<std::optional<fs::path>> keep_aside(const fs::path& held, const fs::path& path, HardLinks links) {
    for (int n = 0; n < MAX_SET_ASIDE; ++n) {
        const fs::path aside = path.native() + (n == 0 ? std::string(".bad") : fmt::format(".bad.{}", n));
        Result<bool> moved = move_without_replacing(held, aside, links);
        if (!moved) return std::move(moved).take_error();
        if (*moved) return std::optional<fs::path>(aside);
    }
    return std::optional<fs::path>();
}

}  // namespace

std::string path_text(const fs::path& path) { return lossy_utf8(path.native()); }

Error os_error(const fs::path& path, int code) {
    return Error{fmt::format("{}: {}", path_text(path), std::error_code(code, std::system_category()).message())};
}

Result<KeyFileRead> read_key_file(const fs::path& path, WipedBytes<32>& seed) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        if (error == ENOENT && !is_symbolic_link(path)) return KeyFileRead{};
        // A link to no file is not a missing key: a new key is never written
        // through a link, so the start stops with the link's path.
        return os_error(path, error);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return os_error(path, errno);
    WipedBytes<33> buffer;
    std::size_t size = 0;
    while (size < buffer.bytes.size()) {
        const ssize_t got = ::read(file.get(), buffer.bytes.data() + size, buffer.bytes.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return os_error(path, errno);
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size != seed.bytes.size()) return KeyFileRead{KeyFileState::WrongSize, identity_of(info)};
    std::copy_n(buffer.bytes.begin(), seed.bytes.size(), seed.bytes.begin());
    return KeyFileRead{KeyFileState::Found, identity_of(info)};
}

Result<bool> move_without_replacing(const fs::path& from, const fs::path& to, HardLinks links) {
    // `None` answers as a file system without hard links does.
    const int link_error = links == HardLinks::None ? EPERM : (::link(from.c_str(), to.c_str()) == 0 ? 0 : errno);
    if (link_error == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (link_error == EEXIST) return false;
    if (!makes_no_hard_links(link_error)) return os_error(to, link_error);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    return os_error(to, errno);
}

Result<bool> publish_key_file(const fs::path& path, const Ed25519Seed& seed, HardLinks links) {
    Result<TemporaryFile> temp = make_temporary_file(path);
    if (!temp) return std::move(temp).take_error();
    FileDescriptor file(temp->fd);
    Status written = write_all(file.get(), seed.data(), seed.size(), temp->name);
    if (written && ::fsync(file.get()) != 0) written = os_error(temp->name, errno);
    if (file.close() != 0 && written) written = os_error(temp->name, errno);
    if (!written) {
        ::unlink(temp->name.c_str());
        return std::move(written).take_error();
    }
    Result<bool> moved = move_without_replacing(temp->name, path, links);
    if (!moved || !*moved) {
        ::unlink(temp->name.c_str());
        return moved;
    }
    // Makes the new name itself durable; a folder that cannot be synced still holds the file.
    FileDescriptor folder(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return true;
}

Status set_aside(const fs::path& path, const FileIdentity& read, HardLinks links) {
    Result<std::optional<fs::path>> taken = take_from_its_name(path);
    if (!taken) return std::move(taken).take_error();
    if (!*taken) return {};  // another process moved it first
    const fs::path held = **taken;
    struct stat info {};
    if (::stat(held.c_str(), &info) != 0) return os_error(held, errno);
    const bool the_file_read = identity_of(info) == read;
    if (!the_file_read) {
        // Published after the read: it goes back under its name, unless yet
        // another process has published there while it was held.
        Result<bool> back = move_without_replacing(held, path, links);
        if (!back) return std::move(back).take_error();
        if (*back) return {};
    }
    Result<std::optional<fs::path>> aside = keep_aside(held, path, links);
    if (!aside) return std::move(aside).take_error();
    if (!*aside) {
        return Error{fmt::format("{}: no free name to keep the damaged key file under; its bytes are in {}",
                                 path_text(path), path_text(held))};
    }
    if (the_file_read) {
        console_out(fmt::format("[net] identity {} was not a key; its bytes are kept in {}", path_text(path),
                                path_text(**aside)));
    } else {
        console_out(
            fmt::format("[net] identity {} was replaced while a damaged file was set aside; the file taken "
                        "from it is kept in {}",
                        path_text(path), path_text(**aside)));
    }
    return {};
}

}  // namespace ilvo
