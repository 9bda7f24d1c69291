/*
 * Tests how a Database's lock-wait allowance governs writes that meet a write lock held by another
 * connection on the same file. They check how often SQLite calls the busy handler, how many of
 * those calls are refused, and when the notice callback runs. Each test uses the fixture's fresh
 * database with a notes table.
 */
#include "db/lock_waits.h"
#include "../support/held_write_lock.h"
#include "db/database.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using test::DatabaseTest;
using test::HeldWriteLock;

class LockWaitsTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        test::execute(db(), "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }

    Status write_note() { return db().execute("INSERT INTO notes (text) VALUES ('note')"); }
};

struct WhileHeldCase {
    const char* name;
    LockWaits waits;
    int writes;
    // What SQLite asked the busy handler over all the writes, and how often
    // it was told to give up.
    std::uint64_t asked;
    std::uint64_t refused;
};

// Every write meets another program's lock, which it never lets go of.
TEST_F(LockWaitsTest, AWriteWaitsForALockHeldElsewhereOnlyWhileItsAllowanceLasts) {
    // Worked counts: with no allowance, one write makes 101 calls, 100 steps plus 1 refusal. With
    // in_all = 3, the first write makes 3 + 1 calls and each later write is refused at once, so 4
    // + 1 + 1 = 6. With per_lock = 2, each write makes 3 calls, 6 in all.
    const std::vector<WhileHeldCase> cases = {
        {"a connection given no allowance waits up to 100 steps for each lock", LockWaits{}, 1, 101, 1},
        {"an allowance in all is spent by the first lock, later ones fail at once", LockWaits{.in_all = 3}, 3, 6, 3},
        {"a lock's own limit starts again with the next lock", LockWaits{.per_lock = 2}, 2, 6, 2},
        {"no steps at all: every write fails at once", LockWaits{.in_all = 0}, 2, 2, 2},
    };
    for (const WhileHeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeldWriteLock other(database_path());
        db().allow_lock_waits(c.waits);
        // Counts add up over the connection's life, so each case compares against a snapshot taken
        // before its own writes.
        const LockWaitCounts before = db().lock_wait_counts();
        for (int i = 0; i < c.writes; ++i) {
            const Status written = write_note();
            ASSERT_FALSE(written.ok());
            EXPECT_EQ(written.error(), "database is locked");
        }
        EXPECT_EQ(db().lock_wait_counts().asked - before.asked, c.asked);
        EXPECT_EQ(db().lock_wait_counts().refused - before.refused, c.refused);

        // With the lock released the write needs no busy calls, so asked must not grow. The one
        // successful write per case makes the final count 4.
        other.let_go();
        const Status written = write_note();
        EXPECT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(db().lock_wait_counts().asked - before.asked, c.asked) << "nothing to wait for";
    }
    EXPECT_EQ(test::count_rows(db(), "notes"), 4);
}

TEST_F(LockWaitsTest, ALockLetGoWithinTheAllowanceLetsTheWriteThrough) {
    HeldWriteLock other(database_path());
    // The other program lets go after the second step of the wait, as the
    // server's own checkpointer does after a moment.
    db().allow_lock_waits(LockWaits{.in_all = 3, .notice_after = 1, .notice = [&] { other.let_go(); }});
    const Status written = write_note();
    EXPECT_TRUE(written.ok()) << written.error();
    // Two calls and no refusal: the notice released the lock during the wait, so the write got
    // through before the allowance of 3 ran out.
    EXPECT_EQ(db().lock_wait_counts().asked, 2u);
    EXPECT_EQ(db().lock_wait_counts().refused, 0u);
}

TEST_F(LockWaitsTest, ALongWaitIsToldOncePerAllowance) {
    HeldWriteLock other(database_path());
    int notices = 0;
    const auto allowance = [&] { return LockWaits{.per_lock = 4, .notice_after = 2, .notice = [&] { ++notices; }}; };
    db().allow_lock_waits(allowance());
    EXPECT_FALSE(write_note().ok());
    EXPECT_FALSE(write_note().ok());
    EXPECT_EQ(notices, 1) << "two long waits, one notice";
    db().allow_lock_waits(allowance());
    EXPECT_FALSE(write_note().ok());
    EXPECT_EQ(notices, 2);
    // A fresh allowance re-arms the notice. With per_lock = 2 the wait ends before notice_after =
    // 2 is reached, so no notice comes.
    db().allow_lock_waits(LockWaits{.per_lock = 2, .notice_after = 2, .notice = [&] { ++notices; }});
    EXPECT_FALSE(write_note().ok());
    EXPECT_EQ(notices, 2) << "given up before the notice was due";
}

}  // namespace
}  // namespace ilvo
