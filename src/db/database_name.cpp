#include "db/database_name.h"

#include <sqlite3.h>

#include <memory>

namespace ilvo {
namespace {

constexpr const char* NAMING_VFS = "ilvo-naming";

// Where the naming file system notes the name of the file opened on this
// thread.
thread_local std::string* noted_name = nullptr;

int note_name(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int*) {
    // A failed open leaves nothing for SQLite to close.
    file->pMethods = nullptr;
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr && noted_name != nullptr) *noted_name = name;
    return SQLITE_CANTOPEN;
}

// A copy of the system's file system, registered under a name of its own,
// whose open notes the name and fails. Every other method is the system's
// own, given a copy of its fields, so SQLite resolves the name exactly as
// it does for a real open.
bool register_naming_vfs() {
    static sqlite3_vfs naming{};
    const sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    if (system == nullptr) return false;
    naming = *system;
    naming.pNext = nullptr;
    naming.zName = NAMING_VFS;
    naming.xOpen = note_name;
    return sqlite3_vfs_register(&naming, 0) == SQLITE_OK;
}

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

}  // namespace

Result<std::string> database_file_name(const std::string& path, int open_flags) {
    static const bool registered = register_naming_vfs();
    if (!registered) return Error{"no file system to name the database file with"};
    std::string name;
    noted_name = &name;
    sqlite3* handle = nullptr;
    const int code =
        sqlite3_open_v2(path.c_str(), &handle, open_flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, NAMING_VFS);
    noted_name = nullptr;
    // The handle exists even when the open fails; it carries the error text and must be closed.
    const std::unique_ptr<sqlite3, CloseConnection> connection(handle);
    if (!name.empty()) return name;
    if (code != SQLITE_OK) return Error{handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code)};
    const char* opened = sqlite3_db_filename(handle, "main");
    return std::string(opened != nullptr ? opened : "");
}

}  // namespace ilvo
