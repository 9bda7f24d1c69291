#include "db/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace ilvo {
namespace {

Error lock_error(const std::string& file, int code) {
    return Error{fmt::format("cannot lock {}: {}", file, std::error_code(code, std::generic_category()).message())};
}

// Takes the flock at once, or fails with DATABASE_IN_USE while a holder it
// conflicts with lives.
Status lock_now(int descriptor, bool sole, const std::string& file) {
    if (flock(descriptor, (sole ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return {};
    if (errno == EWOULDBLOCK) return Error{DATABASE_IN_USE};
    return lock_error(file, errno);
}

// The lock descriptor this process holds on one file, and how many
// Databases hold it through it.
struct Holding {
    int descriptor = -1;
    int holders = 0;
    bool sole = false;
    // Descriptors of this file opened while it was held, when a rename had
    // brought it under the name being opened: closing them then would drop
    // the holders' SQLite locks, so they close with the holding.
    std::vector<int> parked;
};

std::mutex holdings_mutex;

std::map<FileIdentity, Holding>& holdings() {
    static std::map<FileIdentity, Holding> held;
    return held;
}

}  // namespace

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept
    : file_(other.file_), held_(std::exchange(other.held_, false)) {}

DatabaseLock& DatabaseLock::operator=(DatabaseLock&& other) noexcept {
    if (this != &other) {
        release();
        file_ = other.file_;
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

DatabaseLock::~DatabaseLock() { release(); }

void DatabaseLock::release() {
    if (!held_) return;
    held_ = false;
    const std::lock_guard guard(holdings_mutex);
    const auto held = holdings().find(file_);
    if (--held->second.holders > 0) return;
    close(held->second.descriptor);
    for (const int parked : held->second.parked) close(parked);
    holdings().erase(held);
}

Result<DatabaseLock> DatabaseLock::claim(const std::string& file, DatabaseAccess access) {
    const bool sole = access == DatabaseAccess::sole_writer;
    const auto join = [sole](Holding& holding, FileIdentity id) -> Result<DatabaseLock> {
        if (sole || holding.sole) return Error{DATABASE_IN_USE};
        ++holding.holders;
        return DatabaseLock(id);
    };
    const std::lock_guard guard(holdings_mutex);
    // Looked up before anything opens the file: a descriptor opened and
    // closed beside a holder of this process would drop its SQLite locks.
    struct stat named {};
    if (stat(file.c_str(), &named) != 0) return lock_error(file, errno);
    if (const auto held = holdings().find(identity_of(named)); held != holdings().end()) {
        return join(held->second, held->first);
    }

    // Read-only: flock needs no write access.
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return lock_error(file, errno);
    struct stat opened {};
    if (fstat(descriptor, &opened) != 0) {
        const int code = errno;
        close(descriptor);
        return lock_error(file, code);
    }
    const FileIdentity id = identity_of(opened);
    if (const auto held = holdings().find(id); held != holdings().end()) {
        held->second.parked.push_back(descriptor);
        return join(held->second, id);
    }
    if (Status locked = lock_now(descriptor, sole, file); !locked) {
        close(descriptor);
        return std::move(locked).take_error();
    }
    holdings().emplace(id, Holding{descriptor, 1, sole, {}});
    return DatabaseLock(id);
}

bool DatabaseLock::holds_file_at(const std::string& path) const {
    return held_ && identity_of_file_at(path) == file_;
}

Result<DatabaseNameLock> DatabaseNameLock::claim(const std::string& file, DatabaseAccess access) {
    const bool sole = access == DatabaseAccess::sole_writer;
    const std::string lock_file = file + "-lock";
    // Read-only, as flock needs no more, and never through a symlink, which
    // could lead the creation anywhere. Readable by all, as SQLite makes a
    // database, so that other users' readers can take it too.
    FileDescriptor descriptor(open(lock_file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (sole ? O_CREAT : 0), 0644));
    if (descriptor.get() < 0) {
        if (!sole && errno == ENOENT) return DatabaseNameLock();
        return lock_error(lock_file, errno);
    }
    if (Status locked = lock_now(descriptor.get(), sole, lock_file); !locked) return std::move(locked).take_error();
    return DatabaseNameLock(std::move(descriptor));
}

}  // namespace ilvo
