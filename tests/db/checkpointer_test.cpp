#include "db/checkpointer.h"
#include "db/database.h"
#include "db/transaction.h"
#include "db_fixture.h"
#include "../support/polling.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace ilvo {
namespace {

using test::TempDir;

constexpr std::chrono::seconds WAIT_LIMIT{30};

// A row of about a page, its text made from its id, so that what is read
// back can be checked against what was written.
void write_rows(Database& db, int first, int count) {
    Result<Statement> insert =
        db.prepare("INSERT INTO filler (id, body) VALUES (?1, printf('%d:', ?1) || hex(zeroblob(1500)))");
    ASSERT_TRUE(insert.ok()) << insert.error();
    for (int id = first; id < first + count; ++id) {
        insert->bind_integer(1, id);
        Result<bool> stepped = insert->step();
        ASSERT_TRUE(stepped.ok()) << stepped.error();
        insert->reset();
    }
}

// The rows 1 to `count`, each with the text its id gives.
void expect_rows(Database& db, int count) {
    EXPECT_EQ(test::count_rows(db, "filler"), count);
    EXPECT_EQ(test::count_rows(db, fmt::format("filler WHERE id BETWEEN 1 AND {} AND "
                                               "body = printf('%d:', id) || hex(zeroblob(1500))",
                                               count)),
              count);
}

Database open_with_filler(const std::string& path) {
    Result<Database> db = open_database(path, DatabaseAccess::exclusive);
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

}  // namespace
}  // namespace ilvo
