#include "db/database_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace ilvo {
namespace {

std::string system_error_text(int code) { return std::error_code(code, std::generic_category()).message(); }

}  // namespace

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

DatabaseLock& DatabaseLock::operator=(DatabaseLock&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

DatabaseLock::~DatabaseLock() { release(); }

void DatabaseLock::release() {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
}

Result<DatabaseLock> DatabaseLock::claim(const std::string& file, DatabaseAccess access) {
    const std::string path = file + "-lock";
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) return Error{fmt::format("cannot open {}: {}", path, system_error_text(errno))};
    DatabaseLock lock(descriptor);
    const int operation = access == DatabaseAccess::exclusive ? LOCK_EX : LOCK_SH;
    // No waiting: a held file fails here at once.
    if (flock(descriptor, operation | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return Error{DATABASE_IN_USE};
        return Error{fmt::format("cannot lock {}: {}", path, system_error_text(errno))};
    }
    return lock;
}

}  // namespace ilvo
