#include "common/console.h"
#include "common/file_identity.h"
#include "db/checkpointer.h"
#include "db/database.h"
#include "db/transaction.h"
#include "db_fixture.h"
#include "../support/outside_connection.h"
#include "../support/polling.h"
#include "../support/reporting_child.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ilvo {
namespace {

using test::TempDir;

constexpr std::chrono::seconds WAIT_LIMIT{30};

// Rows whose text is made from their id and `padding` zero bytes, so that
// what is read back can be checked against what was written.
constexpr int PAGE_PADDING = 1500;  // a row of about a page

std::string insert_sql(int padding) {
    return fmt::format("INSERT INTO filler (id, body) VALUES (?1, printf('%d:', ?1) || hex(zeroblob({})))", padding);
}

void write_rows(Database& db, int first, int count, int padding = PAGE_PADDING) {
    Result<Statement> insert = db.prepare(insert_sql(padding));
    ASSERT_TRUE(insert.ok()) << insert.error();
    for (int id = first; id < first + count; ++id) {
        insert->bind_integer(1, id);
        Result<bool> stepped = insert->step();
        ASSERT_TRUE(stepped.ok()) << stepped.error();
        insert->reset();
    }
}

// The rows 1 to `count`, each with the text its id gives.
void expect_rows(Database& db, int count, int padding = PAGE_PADDING) {
    EXPECT_EQ(test::count_rows(db, "filler"), count);
    EXPECT_EQ(test::count_rows(db, fmt::format("filler WHERE id BETWEEN 1 AND {} AND "
                                               "body = printf('%d:', id) || hex(zeroblob({}))",
                                               count, padding)),
              count);
}

Database open_with_filler(const std::string& path) {
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    EXPECT_TRUE(db.ok()) << db.error();
    test::execute(*db, "CREATE TABLE IF NOT EXISTS filler (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    return std::move(db).value();
}

// The log's round: its header counts the times it started again from its
// beginning, which it does only after a checkpoint copied all of it.
std::uint32_t log_round(const std::string& path) {
    std::ifstream log(path + "-wal", std::ios::binary);
    std::array<unsigned char, 16> header{};
    if (!log.read(reinterpret_cast<char*>(header.data()), header.size())) return 0;
    return std::uint32_t{header[12]} << 24 | std::uint32_t{header[13]} << 16 | std::uint32_t{header[14]} << 8 |
           std::uint32_t{header[15]};
}

std::uintmax_t file_size(const std::string& path) { return std::filesystem::file_size(path); }

TEST(Checkpointer, CopiesTheLogIntoTheFileWhileTheWriterGoesOn) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    std::optional<Database> db(open_with_filler(path));
    const std::uintmax_t size_before = file_size(path);
    const std::uint32_t round_before = log_round(path);

    // A commit per row, past the pages that wake the checkpointer, and on
    // while it copies.
    int written = 2 * Checkpointer::LOG_PAGES;
    write_rows(*db, 1, written);
    EXPECT_TRUE(test::poll_until([] {}, [&] { return file_size(path) > size_before; }, WAIT_LIMIT))
        << "no page reached the database file while the writer rested";
    // The log starts again only at a commit after a checkpoint that copied
    // all of it: a writer with pauses longer than a checkpoint gets there.
    std::chrono::milliseconds pause{1};
    const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (log_round(path) == round_before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{200});
        write_rows(*db, ++written, 1);
    }
    EXPECT_NE(log_round(path), round_before) << "the log never started again";
    expect_rows(*db, written);

    // The writer's close, the last, copies the rest and removes the log.
    db.reset();
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    Database again = open_with_filler(path);
    expect_rows(again, written);
}

TEST(Checkpointer, ClosingWithACheckpointPendingKeepsEveryRow) {
    struct Case {
        const char* what;
        bool wait_for_the_copy;  // close once the database file has begun to grow
    };
    const Case cases[] = {{"asked for", false}, {"under way", true}};
    for (const Case& c : cases) {
        const TempDir dir;
        const std::string path = (dir.path() / "server.db").string();
        const int rows = 2 * Checkpointer::LOG_PAGES;
        {
            Database db = open_with_filler(path);
            const std::uintmax_t size_before = file_size(path);
            {
                Result<Transaction> transaction = Transaction::begin(db);
                ASSERT_TRUE(transaction.ok()) << transaction.error();
                write_rows(db, 1, rows);
                ASSERT_TRUE(transaction->commit().ok());
            }
            if (c.wait_for_the_copy) {
                EXPECT_TRUE(test::poll_until([] {}, [&] { return file_size(path) > size_before; }, WAIT_LIMIT))
                    << c.what;
            }
        }
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.what;
        Database again = open_with_filler(path);
        expect_rows(again, rows);
        EXPECT_EQ(test::query_text(again, "PRAGMA integrity_check"), "ok") << c.what;
    }
}

// The checkpointer opens the file by name, after the writer: a file put
// under that name meanwhile must never get the writer's log.
TEST(Checkpointer, NeverStartsOnAFileRenamedInUnderTheWritersName) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    const std::string other = (dir.path() / "other.db").string();
    test::run_raw_sql(other, "CREATE TABLE kept (id INTEGER)");
    // The writer's connection and its lock, as open_database leaves them.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &writer, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    Result<DatabaseLock> lock = DatabaseLock::claim(path, DatabaseAccess::sole_writer);
    // Closed before the lock lets go of the file.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> writer_connection(writer, sqlite3_close_v2);
    ASSERT_TRUE(lock.ok()) << lock.error();
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode = WAL; CREATE TABLE filler (id INTEGER PRIMARY KEY)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);

    std::filesystem::rename(path, (dir.path() / "renamed.db").string());
    std::filesystem::rename(other, path);
    const std::string other_digest = test::digest_of(path);
    {
        Result<std::unique_ptr<Checkpointer>> checkpointer =
            Checkpointer::start(writer, path, *lock, steady_log_clock());
        ASSERT_FALSE(checkpointer.ok());
        EXPECT_EQ(checkpointer.error(), path + " was renamed while the server opened it");
    }
    EXPECT_EQ(test::digest_of(path), other_digest);
    EXPECT_EQ(sqlite3_exec(writer, "INSERT INTO filler (id) VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
}

// SQLite's last close leaves the log alone once the file has left the name
// it was opened by, the name the log goes by; the server's close copies it
// into the file and removes it, unless another program still reads from it.
TEST(Checkpointer, TheCloseEmptiesTheLogOfAFileRenamedUnderTheServer) {
    struct Case {
        const char* what;
        bool reader_holds_the_log;
    };
    const Case cases[] = {{"no other reader", false}, {"another program reading from the log", true}};
    for (const Case& c : cases) {
        const TempDir dir;
        const std::string path = (std::filesystem::canonical(dir.path()) / "server.db").string();
        const std::string renamed = (dir.path() / "renamed.db").string();
        const ConsoleCapture console;
        std::optional<Database> db(open_with_filler(path));
        write_rows(*db, 1, 10);
        std::optional<test::OutsideConnection> reader;
        if (c.reader_holds_the_log) {
            reader.emplace(path);
            ASSERT_EQ(reader->execute("BEGIN; SELECT COUNT(*) FROM filler;"), "") << c.what;
        }
        std::filesystem::rename(path, renamed);
        write_rows(*db, 11, 10);
        db.reset();

        if (c.reader_holds_the_log) {
            EXPECT_TRUE(std::filesystem::exists(path + "-wal")) << c.what;
            EXPECT_EQ(console.texts(Stream::err),
                      std::vector<std::string>{fmt::format(
                          "[db] the database file was moved away from its log, which stays at {}-wal: database is "
                          "locked",
                          path)})
                << c.what;
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(path + "-shm")) << c.what;
        EXPECT_TRUE(console.texts(Stream::err).empty()) << c.what;
        Database again = open_with_filler(renamed);
        expect_rows(again, 20);
        EXPECT_EQ(test::query_text(again, "PRAGMA integrity_check"), "ok") << c.what;
    }
}

// Once the file has left its name, the log and index standing under that
// name at the stop may be another file's: a server started at the old path
// of a folder renamed under this one, or a backup moved in with its log.
// The server's own log is emptied into its file all the same, but those
// stay as they are.
TEST(Checkpointer, TheCloseLeavesAnotherFilesLogAtTheNameAlone) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Puts another file with 30 rows in its log under `path`, once the
        // server's file has gone to `moved_to`: its server, if it has one.
        std::function<std::optional<Database>(const fs::path& root, const std::string& path)> put_other;
        const char* moved_to;  // under the root
    };
    const Case cases[] = {
        {"the folder renamed and a server started at the old path",
         [](const fs::path& root, const std::string& path) {
             fs::rename(root / "game", root / "moved");
             std::optional<Database> other(open_with_filler(path));
             write_rows(*other, 1, 30);
             return other;
         },
         "moved/server.db"},
        {"a backup moved in with its log",
         [](const fs::path& root, const std::string& path) {
             {
                 // Copied while its server is idle, the rows still in the log alone.
                 Database backup = open_with_filler((root / "backup.db").string());
                 write_rows(backup, 1, 30);
                 fs::copy_file(root / "backup.db", root / "copy.db");
                 fs::copy_file(root / "backup.db-wal", root / "copy.db-wal");
             }
             fs::rename(path, root / "game" / "renamed.db");
             fs::rename(root / "copy.db", path);
             fs::rename(root / "copy.db-wal", path + "-wal");
             return std::optional<Database>();
         },
         "game/renamed.db"},
    };
    for (const Case& c : cases) {
        const TempDir dir;
        const fs::path root = fs::canonical(dir.path());
        fs::create_directories(root / "game");
        const std::string path = (root / "game" / "server.db").string();
        const ConsoleCapture console;
        std::optional<Database> server(open_with_filler(path));
        write_rows(*server, 1, 10);
        std::optional<Database> other = c.put_other(root, path);
        const std::optional<FileIdentity> other_log = identity_of_file_at(path + "-wal");
        const std::string other_log_digest = test::digest_of(path + "-wal");
        ASSERT_TRUE(other_log.has_value()) << c.what;
        server.reset();

        EXPECT_EQ(identity_of_file_at(path + "-wal"), other_log) << c.what;
        EXPECT_EQ(test::digest_of(path + "-wal"), other_log_digest) << c.what;
        EXPECT_EQ(console.texts(Stream::err),
                  std::vector<std::string>{fmt::format(
                      "[db] the database file was moved, and {}-wal is another file's log now: it is left alone; "
                      "this server's own log was emptied into its file",
                      path)})
            << c.what;
        const std::string own_log = (root / c.moved_to).string() + "-wal";
        if (fs::exists(own_log)) {
            EXPECT_EQ(file_size(own_log), 0u) << c.what;
        }
        other.reset();
        Database others = open_with_filler(path);
        expect_rows(others, 30);
        EXPECT_EQ(test::query_text(others, "PRAGMA integrity_check"), "ok") << c.what;
        Database own = open_with_filler((root / c.moved_to).string());
        expect_rows(own, 10);
        EXPECT_EQ(test::query_text(own, "PRAGMA integrity_check"), "ok") << c.what;
    }
}

// A clock that moves only when the test moves it, read on the checkpointer's
// thread once for each checkpoint that falls short; it counts its readings.
class StillClock {
public:
    LogClock function() {
        return [this] {
            readings_.fetch_add(1);
            return std::chrono::steady_clock::time_point(std::chrono::seconds(seconds_.load()));
        };
    }
    int readings() const { return readings_.load(); }
    void advance(std::chrono::seconds step) { seconds_.fetch_add(step.count()); }

private:
    std::atomic<int> readings_{0};
    std::atomic<std::int64_t> seconds_{0};
};

void expect_shortfall_line(const std::string& line) {
    EXPECT_TRUE(line.starts_with("[db] checkpoint copied ")) << line;
    EXPECT_TRUE(line.ends_with(" MB: another connection's read still needs the rest")) << line;
}

TEST(Checkpointer, AReaderHoldingTheLogGivesALineAMinuteAndTheLogShrinksOnceItLetsGo) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    const std::string log = path + "-wal";
    const ConsoleCapture console;
    StillClock clock;
    Result<Database> opened = open_database(path, DatabaseAccess::sole_writer, clock.function());
    ASSERT_TRUE(opened.ok()) << opened.error();
    Database& db = *opened;
    test::execute(db, "CREATE TABLE filler (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    int written = 0;
    // Each past the pages that wake the checkpointer.
    const auto write_batch = [&] {
        constexpr int BATCH = 500;
        Result<Transaction> transaction = Transaction::begin(db);
        ASSERT_TRUE(transaction.ok()) << transaction.error();
        write_rows(db, written + 1, BATCH);
        ASSERT_TRUE(transaction->commit().ok());
        written += BATCH;
    };

    // Batches until `done`, or until the log passes a size that shows a fault.
    const auto write_batches_until = [&](auto done) {
        const std::uintmax_t cap = file_size(log) + 4 * std::uintmax_t{Checkpointer::KEPT_LOG_BYTES};
        const bool in_time = test::poll_until(
            write_batch, [&] { return done() || file_size(log) > cap; }, WAIT_LIMIT);
        return in_time && done();
    };

    // Another program's read keeps every page written after it in the log.
    test::OutsideConnection reader(path);
    ASSERT_EQ(reader.execute("BEGIN; SELECT COUNT(*) FROM filler;"), "");
    ASSERT_TRUE(write_batches_until([&] {
        return clock.readings() >= 3 && file_size(log) > std::uintmax_t{Checkpointer::KEPT_LOG_BYTES};
    })) << clock.readings()
        << " checkpoints fell short, the log is " << file_size(log) << " bytes";
    std::vector<std::string> lines = console.texts(Stream::err);
    ASSERT_EQ(lines.size(), 1u) << "one line in the first minute";
    expect_shortfall_line(lines[0]);

    clock.advance(Checkpointer::REPORT_INTERVAL);
    const int readings = clock.readings();
    ASSERT_TRUE(write_batches_until([&] { return clock.readings() >= readings + 2; }));
    lines = console.texts(Stream::err);
    ASSERT_EQ(lines.size(), 2u) << "one more in the next minute";
    expect_shortfall_line(lines[1]);

    // Once it lets go, a checkpoint copies everything, and the log starts
    // again from its beginning with its file cut back. A writer with pauses
    // longer than a checkpoint gets there.
    ASSERT_EQ(reader.execute("COMMIT"), "");
    std::chrono::milliseconds pause{1};
    EXPECT_TRUE(test::poll_until(
        [&] {
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds{200});
            write_rows(db, ++written, 1);
        },
        [&] { return file_size(log) <= std::uintmax_t{Checkpointer::KEPT_LOG_BYTES}; }, WAIT_LIMIT))
        << "the log keeps " << file_size(log) << " bytes";
    EXPECT_EQ(console.texts(Stream::err).size(), 2u);
    expect_rows(db, written);
}

// Small rows: each commit still adds a page to the log, but the file grows
// slowly over the rounds.
constexpr int SMALL_PADDING = 8;

// The child: the writer, a row per commit from `first` on, reporting each
// row once it is committed, until it is killed.
[[noreturn]] void write_until_killed(const std::string& path, std::uint32_t first, int report) {
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    if (!db) _exit(2);
    Result<Statement> insert = db->prepare(insert_sql(SMALL_PADDING));
    if (!insert) _exit(3);
    for (std::uint32_t id = first;; ++id) {
        insert->bind_integer(1, id);
        if (!insert->step().ok()) _exit(4);
        insert->reset();
        if (write(report, &id, sizeof id) != sizeof id) _exit(5);
    }
}

TEST(Checkpointer, AWriterKilledWhileTheLogIsCopiedLeavesEveryCommittedRow) {
    constexpr int ROUNDS = 8;
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    open_with_filler(path);
    std::mt19937 random(2026);
    // Long enough for the log to pass the pages that wake the checkpointer.
    std::uniform_int_distribution<int> run_ms(50, 250);
    int stored = 0;
    int rounds_with_copying = 0;
    for (int round = 1; round <= ROUNDS; ++round) {
        const std::uintmax_t size_before = file_size(path);
        test::ReportingChild child(
            [&](int report) { write_until_killed(path, static_cast<std::uint32_t>(stored) + 1, report); });
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.first_report(WAIT_LIMIT).has_value()) << "the child wrote nothing, round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(run_ms(random)));
        const test::ReportingChild::Ending ending = child.kill_now();
        ASSERT_TRUE(ending.killed) << "the child ended by itself with " << ending.exit_code;
        const std::int64_t reported = *ending.last_report;
        if (file_size(path) > size_before) ++rounds_with_copying;

        // Every row it reported, and at most the one it committed but had
        // not reported yet.
        Database db = open_with_filler(path);
        ASSERT_EQ(test::query_text(db, "PRAGMA integrity_check"), "ok") << "round " << round;
        const std::int64_t rows = test::count_rows(db, "filler");
        EXPECT_TRUE(rows == reported || rows == reported + 1)
            << "round " << round << ": " << rows << " rows, " << reported << " reported";
        stored = static_cast<int>(rows);
        expect_rows(db, stored, SMALL_PADDING);
    }
    EXPECT_GT(rounds_with_copying, 0) << "no kill came after the checkpointer had begun to copy";
}

}  // namespace
}  // namespace ilvo
