#include "db/checkpointer.h"

#include <sqlite3.h>

#include "common/console.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace ilvo {
namespace {

// A connection that has not read yet does not know the file is in WAL mode,
// and its checkpoints would copy nothing: one read opens the log.
Status open_log(sqlite3* connection) {
    if (sqlite3_exec(connection, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(connection)};
    }
    return {};
}

// The log file's size in megabytes, 0 when it cannot be read.
double log_megabytes(const std::string& log_file) {
    std::error_code unknown;
    const std::uintmax_t bytes = std::filesystem::file_size(log_file, unknown);
    return unknown ? 0.0 : static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The line for a checkpoint that failed (`code`) or left pages in the log.
std::string shortfall_line(int code, const char* error, int log_pages, int copied, double log_mb) {
    if (code != SQLITE_OK) return fmt::format("[db] checkpoint failed, the log is {:.1f} MB: {}", log_mb, error);
    return fmt::format(
        "[db] checkpoint copied {} of the log's {} pages, the log is {:.1f} MB: another connection's read still "
        "needs the rest",
        copied, log_pages, log_mb);
}

}  // namespace

void Checkpointer::Close::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

Result<std::unique_ptr<Checkpointer>> Checkpointer::start(sqlite3* writer, const std::string& file,
                                                          const DatabaseLock& lock, LogClock clock) {
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle exists even when the open fails; it carries the error text and must be closed.
    std::unique_ptr<sqlite3, Close> connection(handle);
    if (code != SQLITE_OK) return Error{handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code)};
    // The log and its index as the writer opened them, under the name the
    // server holds: at the stop, a file of either name is removed only if it
    // is still the one seen here. Looked at before the check below, so that
    // they were seen while the file stood at its name.
    const char* log_file = sqlite3_filename_wal(sqlite3_db_filename(handle, "main"));
    NamedFile log{log_file, identity_of_file_at(log_file)};
    NamedFile index{file + "-shm", identity_of_file_at(file + "-shm")};
    // It opens by name, after the writer: were the writer's file renamed
    // and another put under the name meanwhile, it would copy the writer's
    // log into that one. Checked before its first read, which opens the log.
    if (!lock.holds_file_at(file)) return Error{fmt::format("{} was renamed while the server opened it", file)};
    if (Status opened = open_log(handle); !opened) return std::move(opened).take_error();
    // The writer cuts the log's file back to this when it starts the log again.
    const std::string limit = fmt::format("PRAGMA journal_size_limit = {}", KEPT_LOG_BYTES);
    if (sqlite3_exec(writer, limit.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(writer)};
    }
    return std::unique_ptr<Checkpointer>(
        new Checkpointer(writer, std::move(connection), std::move(log), std::move(index), std::move(clock)));
}

// The game's state stays on the server thread, without locks: this thread
// touches nothing but its own connection to the file, and takes the disk's
// waits of the full world's saves off the tick thread.
Checkpointer::Checkpointer(sqlite3* writer, std::unique_ptr<sqlite3, Close> connection, NamedFile log,
                           NamedFile index, LogClock clock)
    : writer_(writer),
      connection_(std::move(connection)),
      log_(std::move(log)),
      index_(std::move(index)),
      clock_(std::move(clock)),
      thread_([this] { run(); }) {
    // Replaces SQLite's automatic checkpoint, which is a hook of the same kind.
    sqlite3_wal_hook(writer_, on_commit, this);
}

Checkpointer::~Checkpointer() {
    sqlite3_wal_hook(writer_, nullptr, nullptr);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    empty_log_of_moved_file();
}

int Checkpointer::on_commit(void* self, sqlite3*, const char*, int log_pages) {
    if (log_pages >= LOG_PAGES) static_cast<Checkpointer*>(self)->ask();
    return SQLITE_OK;
}

void Checkpointer::ask() {
    {
        const std::lock_guard lock(mutex_);
        asked_ = true;
    }
    wake_.notify_one();
}

void Checkpointer::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return asked_ || stopping_; });
        if (stopping_) return;
        asked_ = false;
        lock.unlock();
        checkpoint();
        lock.lock();
    }
}

// A checkpoint that fails or stops short leaves the log as it was, every
// commit still in it: the next one, or the close, copies it. But the log
// grows meanwhile, so the operator hears of it.
void Checkpointer::checkpoint() {
    int log_pages = 0;
    int copied = 0;
    const int code =
        sqlite3_wal_checkpoint_v2(connection_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_pages, &copied);
    if (code == SQLITE_OK && copied >= log_pages) return;
    const std::chrono::steady_clock::time_point now = clock_();
    if (last_report_ && now - *last_report_ < REPORT_INTERVAL) return;
    console_err(shortfall_line(code, sqlite3_errmsg(connection_.get()), log_pages, copied, log_megabytes(log_.path)));
    last_report_ = now;
}

// SQLite names the log after the name the file was opened by. The last
// close copies the log into the file and removes it, but not once the file
// is no longer at that name (renamed, removed), as the name may then be
// another file's. That is done here instead, while the connections are open
// and idle: the log is copied into the file and emptied through the
// server's own descriptors, wherever they lead now; then the log and its
// index are removed by name, so that a database opened at the name later
// finds no log to take for its own, but only while the name still leads to
// the server's own. Holding the name's lock does not make it so: a folder
// renamed under the server takes the lock file along, and a server started
// at the old path, or a backup moved in there with its log, has files of
// those names. Should the copy fail (another program still reads from the
// log), the log stays and the operator hears of it.
void Checkpointer::empty_log_of_moved_file() {
    int moved = 0;
    if (sqlite3_file_control(connection_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved == 0) {
        return;
    }
    const int code =
        sqlite3_wal_checkpoint_v2(connection_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    const std::optional<FileIdentity> named_log = identity_of_file_at(log_.path);
    if (named_log && named_log != log_.own) {
        const std::string own_log = code == SQLITE_OK ? std::string("was emptied into its file")
                                                      : fmt::format("could not be emptied into its file: {}",
                                                                    sqlite3_errmsg(connection_.get()));
        console_err(fmt::format(
            "[db] the database file was moved, and {} is another file's log now: it is left alone; this server's "
            "own log {}",
            log_.path, own_log));
        return;
    }
    if (code != SQLITE_OK) {
        console_err(fmt::format("[db] the database file was moved away from its log, which stays at {}: {}", log_.path,
                                sqlite3_errmsg(connection_.get())));
        return;
    }
    // An emptied log that stays holds nothing to take.
    remove_if_own(log_);
    remove_if_own(index_);
}

void Checkpointer::remove_if_own(const NamedFile& named) {
    if (!named.own || identity_of_file_at(named.path) != named.own) return;
    std::error_code ignored;
    std::filesystem::remove(named.path, ignored);
}

}  // namespace ilvo
