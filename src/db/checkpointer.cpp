#include "db/checkpointer.h"

#include <sqlite3.h>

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

}  // namespace

void Checkpointer::Close::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

Result<std::unique_ptr<Checkpointer>> Checkpointer::start(sqlite3* writer, const std::string& file) {
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle exists even when the open fails; it carries the error text and must be closed.
    std::unique_ptr<sqlite3, Close> connection(handle);
    if (code != SQLITE_OK) return Error{handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code)};
    if (Status opened = open_log(handle); !opened) return std::move(opened).take_error();
    return std::unique_ptr<Checkpointer>(new Checkpointer(writer, std::move(connection)));
}

// The game's state stays on the server thread, without locks: this thread
// touches nothing but its own connection to the file, and takes the disk's
// waits of the full world's saves off the tick thread.
Checkpointer::Checkpointer(sqlite3* writer, std::unique_ptr<sqlite3, Close> connection)
    : writer_(writer), connection_(std::move(connection)), thread_([this] { run(); }) {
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
        // A checkpoint that fails or stops short leaves the log as it was,
        // every commit still in it: the next one, or the close, copies it.
        (void)sqlite3_wal_checkpoint_v2(connection_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

}  // namespace ilvo
