#pragma once
// Copies the write-ahead log into the database file on a thread of its own.
// A checkpoint waits for the disk twice (the log's sync before the copy, the
// file's after it); inside the server's commit, as SQLite's own automatic
// checkpoint runs, those waits stalled whole ticks. The writer's connection
// only counts the log's pages after each commit and wakes the checkpointer,
// whose own connection copies what no reader still needs (a PASSIVE
// checkpoint, which never waits for the writer). Once a checkpoint has
// copied everything, the writer's next transaction starts the log again
// from its beginning, so the log stays about as large as the writes between
// two quiet moments. While checkpoints fall short (a reader holds an old
// snapshot, the file cannot be written), the log grows with every save: the
// checkpointer says so on the console, at most once a minute.

#include "common/file_identity.h"
#include "common/result.h"
#include "db/database_lock.h"
#include "db/log_clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct sqlite3;

namespace ilvo {

class Checkpointer {
public:
    // Past this many pages in the log, a commit wakes the checkpointer.
    // SQLite's own default: the copying no longer costs the writer, but each
    // time the log starts again, the writer's first commit after it syncs
    // the log's new header, so a longer log means fewer of those waits.
    static constexpr int LOG_PAGES = 1000;
    // What a log that starts again keeps of its file: above the log of a
    // full world's save, so that ordinary saves never pay for cutting the
    // file and growing it again, while a log swollen by a long reader
    // shrinks back.
    static constexpr std::int64_t KEPT_LOG_BYTES = std::int64_t{64} << 20;
    // The least time between two reports of checkpoints that fall short.
    static constexpr std::chrono::seconds REPORT_INTERVAL{60};

    // Opens a second connection to `file` (a resolved path, in WAL mode),
    // the file `lock` holds, and takes over the checkpoints of `writer`,
    // whose automatic ones end.
    static Result<std::unique_ptr<Checkpointer>> start(sqlite3* writer, const std::string& file,
                                                       const DatabaseLock& lock, LogClock clock);

    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    // Lets a checkpoint under way finish and closes the second connection,
    // so that the writer's close, the last one, copies the rest of the log
    // and removes it. A checkpoint only asked for is left to that close.
    // But SQLite's close leaves the log alone once the file is no longer at
    // the name it was opened by: that is done here first (see
    // empty_log_of_moved_file).
    ~Checkpointer();

private:
    struct Close {
        void operator()(sqlite3* connection) const;
    };
    // A file SQLite keeps beside the database under the name it was opened
    // by, and which file that was while the name was this server's.
    struct NamedFile {
        std::string path;
        std::optional<FileIdentity> own;
    };
    Checkpointer(sqlite3* writer, std::unique_ptr<sqlite3, Close> connection, NamedFile log, NamedFile index,
                 LogClock clock);

    static int on_commit(void* self, sqlite3* writer, const char* schema, int log_pages);
    void ask();
    void run();
    void checkpoint();
    void empty_log_of_moved_file();
    // Removes the file at `named.path` only while it is the server's own.
    static void remove_if_own(const NamedFile& named);

    sqlite3* writer_;
    std::unique_ptr<sqlite3, Close> connection_;  // used by the thread alone until it ends
    const NamedFile log_;
    const NamedFile index_;
    const LogClock clock_;
    std::optional<std::chrono::steady_clock::time_point> last_report_;  // used by the thread alone
    std::mutex mutex_;
    std::condition_variable wake_;
    bool asked_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last, so that it starts after all it uses
};

}  // namespace ilvo
