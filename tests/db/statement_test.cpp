/*
 * Tests the SQLite wrapper directly: Statement binding and stepping, and how SQLite's error text
 * reaches callers. It also covers the per-connection cache behind prepare_cached and the batch
 * writers, and Transaction with its rollback at scope exit and its nesting. A CachedStatement is
 * borrowed from db().statement_cache() and goes back when it is destroyed, which is why several
 * tests close a scope before preparing the same SQL again. Transactions are checked through
 * db().in_transaction() and by counting rows once the scope has ended.
 */
#include "db/statement.h"
#include "db/chests.h"
#include "db/pieces.h"
#include "db/statement_cache.h"
#include "db/transaction.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ilvo {
namespace {

using Statements = test::DatabaseTest;

TEST_F(Statements, FailedBindIsReportedByTheStep) {
    Result<Statement> statement = db().prepare("SELECT ?1");
    ASSERT_TRUE(statement.ok()) << statement.error();
    // The statement has only ?1, so index 2 is out of range; the bind's result is not checked, and
    // the error must surface at the step.
    statement->bind_integer(2, 5);
    Result<bool> stepped = statement->step();
    ASSERT_FALSE(stepped.ok());
    EXPECT_EQ(stepped.error(), "column index out of range");
}

// An empty view or span may carry a null pointer, which SQLite would bind as NULL.
TEST_F(Statements, EmptyValuesBindAsEmptyTextAndBlob) {
    struct Case {
        const char* name;
        std::function<void(Statement&)> bind;
        const char* type;
    };
    const std::string empty_string;
    const std::vector<std::uint8_t> empty_bytes;
    const Case cases[] = {
        {"default view", [](Statement& s) { s.bind_text(1, std::string_view{}); }, "text"},
        {"view of an empty string", [&](Statement& s) { s.bind_text(1, empty_string); }, "text"},
        {"default span", [](Statement& s) { s.bind_blob(1, std::span<const std::uint8_t>{}); }, "blob"},
        {"span of an empty vector", [&](Statement& s) { s.bind_blob(1, empty_bytes); }, "blob"},
    };
    for (const Case& c : cases) {
        // typeof and length of the same parameter show whether an empty value was bound as
        // zero-length text or blob; a NULL would give "null" and a NULL length.
        Result<Statement> statement = db().prepare("SELECT typeof(?1), length(?1)");
        ASSERT_TRUE(statement.ok()) << statement.error();
        c.bind(*statement);
        Result<bool> row = statement->step();
        ASSERT_TRUE(row.ok() && *row) << c.name;
        ColumnReader columns(*statement);
        EXPECT_EQ(columns.text(0), c.type) << c.name;
        EXPECT_EQ(columns.integer(1), 0) << c.name;
    }

    // The same holds through save_chest: an empty inventory is stored as zero-length text, so the
    // query yields the type, a colon and nothing after it.
    ASSERT_TRUE(save_chest(db(), 5, std::string_view{}).ok());
    EXPECT_EQ(test::query_text(db(), "SELECT typeof(inventory) || ':' || inventory FROM chest_items"), "text:");
}

TEST_F(Statements, PrepareReportsSqliteText) {
    Result<Statement> statement = db().prepare("SELECT x FROM nowhere");
    ASSERT_FALSE(statement.ok());
    EXPECT_EQ(statement.error(), "no such table: nowhere");
}

TEST_F(Statements, BatchWriterReusesItsCachedStatement) {
    const std::int64_t id = *insert_piece(db(), PieceValues{1, "k", 0, 0, 0, 0, 50, 10.0f}, test::TEST_NOW);
    const PieceHp first[] = {{id, 20.0f}};
    const PieceHp second[] = {{id, 30.0f}};
    ASSERT_TRUE(save_piece_hp(db(), first).ok());
    ASSERT_TRUE(save_piece_hp(db(), second).ok());
    // Two batches with the same SQL leave one cache entry, keyed by the exact statement text
    // below.
    EXPECT_EQ(db().statement_cache().size(), 1u);
    EXPECT_TRUE(db().statement_cache().contains("UPDATE plot_pieces SET hp = ?2 WHERE id = ?1"));
    // The second batch ran on the reused statement, and its value stands.
    EXPECT_EQ(test::count_rows(db(), "plot_pieces WHERE hp = 30.0"), 1);
}

TEST_F(Statements, CacheDropsTheLeastRecentlyUsedBeyondItsCapacity) {
    const auto sql_of = [](std::size_t i) { return "SELECT " + std::to_string(i); };
    // The loop runs CAPACITY + 1 times, one statement more than the cache holds, so one entry is
    // dropped, the least recently used SELECT 0; each handle is released at the end of its
    // iteration.
    for (std::size_t i = 0; i <= StatementCache::CAPACITY; ++i) {
        Result<CachedStatement> statement = db().prepare_cached(sql_of(i));
        ASSERT_TRUE(statement.ok()) << statement.error();
    }
    EXPECT_EQ(db().statement_cache().size(), StatementCache::CAPACITY);
    EXPECT_FALSE(db().statement_cache().contains(sql_of(0)));
    EXPECT_TRUE(db().statement_cache().contains(sql_of(1)));
    EXPECT_TRUE(db().statement_cache().contains(sql_of(StatementCache::CAPACITY)));

    // Using the oldest makes it the newest, so the next one in line goes instead.
    { Result<CachedStatement> reused = db().prepare_cached(sql_of(1)); }
    { Result<CachedStatement> added = db().prepare_cached(sql_of(100)); }
    // SELECT 1 survives because it was just reused, while SELECT 2, now the oldest, made room for
    // SELECT 100.
    EXPECT_TRUE(db().statement_cache().contains(sql_of(1)));
    EXPECT_FALSE(db().statement_cache().contains(sql_of(2)));
}

TEST_F(Statements, CachedStatementComesBackWithoutItsValues) {
    {
        // The handle is released at the closing brace with 42 still bound and the statement
        // stepped once.
        Result<CachedStatement> statement = db().prepare_cached("SELECT ?1");
        ASSERT_TRUE(statement.ok()) << statement.error();
        (*statement)->bind_integer(1, 42);
        ASSERT_TRUE((*statement)->step().ok());
    }
    // Same SQL, so the statement comes from the cache and must come back reset, with its bindings
    // cleared.
    Result<CachedStatement> again = db().prepare_cached("SELECT ?1");
    ASSERT_TRUE(again.ok()) << again.error();
    Result<bool> row = (*again)->step();
    ASSERT_TRUE(row.ok() && *row);
    ColumnReader columns(**again);
    // ?1 with nothing bound reads as NULL, so a value left from the first use would show here as
    // 42.
    EXPECT_FALSE(columns.optional_integer(0).has_value());
}

TEST_F(Statements, TransactionRollsBackUnlessCommitted) {
    {
        // Leaving this scope without commit rolls the insert back.
        Result<Transaction> transaction = Transaction::begin(db());
        ASSERT_TRUE(transaction.ok()) << transaction.error();
        test::execute(db(), "INSERT INTO permissions VALUES (1, 2)");
    }
    EXPECT_FALSE(db().in_transaction());
    EXPECT_EQ(test::count_rows(db(), "permissions"), 0);

    Result<Transaction> transaction = Transaction::begin(db());
    ASSERT_TRUE(transaction.ok()) << transaction.error();
    test::execute(db(), "INSERT INTO permissions VALUES (1, 2)");
    ASSERT_TRUE(transaction->commit().ok());
    EXPECT_EQ(test::count_rows(db(), "permissions"), 1);
}

// A transaction begun inside another is part of it: the outer one decides
// what stands, and an inner one that is not committed takes only its own
// writes back.
TEST_F(Statements, NestedTransactionsStandOrFallWithTheOuterOne) {
    // Each case says which of the two transactions commits and which guests of owner 1 must be
    // left afterwards.
    struct Case {
        const char* name;
        bool commit_inner;
        bool commit_outer;
        std::vector<std::int64_t> kept;  // guests of owner 1 left in the table
    };
    const std::vector<Case> cases = {
        {"both committed", true, true, {2, 3}},
        {"inner taken back", false, true, {2}},
        {"outer taken back", true, false, {}},
        {"neither committed", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty table, since the first case commits its rows.
        test::execute(db(), "DELETE FROM permissions");
        {
            Result<Transaction> outer = Transaction::begin(db());
            ASSERT_TRUE(outer.ok()) << outer.error();
            test::execute(db(), "INSERT INTO permissions VALUES (1, 2)");
            {
                // Begun while outer is open, so it becomes part of the outer transaction instead
                // of starting its own.
                Result<Transaction> inner = Transaction::begin(db());
                ASSERT_TRUE(inner.ok()) << inner.error();
                test::execute(db(), "INSERT INTO permissions VALUES (1, 3)");
                if (c.commit_inner) {
                    ASSERT_TRUE(inner->commit().ok());
                }
            }
            // However the inner one ended, it must not close the outer transaction.
            EXPECT_TRUE(db().in_transaction());
            if (c.commit_outer) {
                ASSERT_TRUE(outer->commit().ok());
            }
        }
        EXPECT_FALSE(db().in_transaction());
        // Example: with the inner taken back and the outer committed, guest 3's insert is undone,
        // guest 2's stays, and kept is {2}.
        std::vector<std::int64_t> kept;
        for (std::int64_t guest : {2, 3}) {
            const std::string sql = "SELECT COUNT(*) FROM permissions WHERE guest = " + std::to_string(guest);
            if (test::query_integer(db(), sql) == 1) kept.push_back(guest);
        }
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(Statements, FailedCommitRollsBack) {
    // A deferred foreign key is checked only at the commit, which then fails
    // with the transaction still open.
    test::execute(db(),
                  "PRAGMA foreign_keys = ON;"
                  "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE child (parent INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    Result<Transaction> transaction = Transaction::begin(db());
    ASSERT_TRUE(transaction.ok()) << transaction.error();
    // A child pointing at a missing parent 99 is accepted here and fails only at the commit.
    test::execute(db(), "INSERT INTO child VALUES (99)");
    const Status committed = transaction->commit();
    ASSERT_FALSE(committed.ok());
    EXPECT_EQ(committed.error(), "FOREIGN KEY constraint failed");
    // The failed commit must roll back by itself, leaving no transaction open and the child row
    // gone.
    EXPECT_FALSE(db().in_transaction());
    EXPECT_EQ(test::count_rows(db(), "child"), 0);
}

}  // namespace
}  // namespace ilvo
