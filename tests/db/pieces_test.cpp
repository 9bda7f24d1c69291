/*
 * Exercises the plot piece store against a test database. insert_piece and load_plot_pieces must
 * round-trip every field, and the loader narrows wide stored integers. save_piece_hp writes a
 * batch of hit points all or nothing. delete_piece removes a piece together with its stores and
 * its machine job. Failures are forced with test::refuse_writes, and its refusals reach callers as
 * the error text "refused by test".
 */
#include "db/pieces.h"
#include "db/chests.h"
#include "db/machine_jobs.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace ilvo {
namespace {

using Pieces = test::DatabaseTest;

// Builds a wall at anchor 4,7 on level 1 with rotation 3 and quality 62, in the field order
// account, kind, ax, az, level, rot, quality, hp; only the owner and hit points vary between
// tests.
PieceValues wall(std::int64_t account, float hp) { return PieceValues{account, "parede_pedra", 4, 7, 1, 3, 62, hp}; }

// Records a failed load as a test failure but still returns an empty vector, so callers go on to
// fail on their size check instead of dereferencing a failed Result.
std::vector<StoredPiece> must_load(Database& db) {
    Result<std::vector<StoredPiece>> pieces = load_plot_pieces(db);
    EXPECT_TRUE(pieces.ok()) << pieces.error();
    return pieces.ok() ? *pieces : std::vector<StoredPiece>{};
}

TEST_F(Pieces, InsertedPieceLoadsWithEveryField) {
    Result<std::int64_t> id = insert_piece(db(), wall(42, 187.5f), 1234);
    ASSERT_TRUE(id.ok()) << id.error();
    const std::vector<StoredPiece> pieces = must_load(db());
    ASSERT_EQ(pieces.size(), 1u);
    const StoredPiece& piece = pieces[0];
    EXPECT_EQ(piece.id, *id);
    EXPECT_EQ(piece.account, 42);
    EXPECT_EQ(piece.kind, "parede_pedra");
    EXPECT_EQ(piece.ax, 4);
    EXPECT_EQ(piece.az, 7);
    EXPECT_EQ(piece.level, 1);
    EXPECT_EQ(piece.rot, 3);
    EXPECT_EQ(piece.quality, 62);
    EXPECT_EQ(piece.hp, 187.5f);
    // created is not a StoredPiece field, so the timestamp passed to insert_piece is read straight
    // from the table.
    EXPECT_EQ(test::query_integer(db(), "SELECT created FROM plot_pieces"), 1234);
}

TEST_F(Pieces, WideIntegersKeepTheirLowBits) {
    // Raw SQL stores values too wide for the loaded fields; the loader keeps the low eight bits,
    // so 257 loads as 1, -1 as 255, 512 as 0, 259 as 3 and 300 as 44 (300 − 256).
    test::execute(db(),
                  "INSERT INTO plot_pieces (account, kind, ax, az, level, rot, quality, hp, created) "
                  "VALUES (1, 'k', 257, -1, 512, 259, 300, 1.0, 0)");
    const std::vector<StoredPiece> pieces = must_load(db());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].ax, 1);
    EXPECT_EQ(pieces[0].az, 255);
    EXPECT_EQ(pieces[0].level, 0);
    EXPECT_EQ(pieces[0].rot, 3);
    EXPECT_EQ(pieces[0].quality, 44);
}

TEST_F(Pieces, SavePieceHpUpdatesEachListedPiece) {
    const std::int64_t a = *insert_piece(db(), wall(1, 100.0f), test::TEST_NOW);
    const std::int64_t b = *insert_piece(db(), wall(1, 100.0f), test::TEST_NOW);
    const std::int64_t c = *insert_piece(db(), wall(2, 100.0f), test::TEST_NOW);
    const float worn = std::bit_cast<float>(0x42c7fffbu);  // just below 100, not a short decimal
    const PieceHp rows[] = {{a, worn}, {c, 0.5f}};
    ASSERT_TRUE(save_piece_hp(db(), rows).ok());
    std::vector<float> hp;
    for (const StoredPiece& piece : must_load(db())) hp.push_back(piece.hp);
    ASSERT_EQ(hp.size(), 3u);
    // Compared as raw bits, since a value that came back through a rounded decimal would differ in
    // its last bits.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(hp[0]), 0x42c7fffbu);
    // The loaded pieces are read in insertion order, so hp[1] is b, which was not in the batch and
    // must keep the inserted 100.
    EXPECT_EQ(hp[1], 100.0f) << "piece " << b << " was not listed";
    EXPECT_EQ(hp[2], 0.5f);
}

TEST_F(Pieces, SavePieceHpInAnyOrderLeavesTheLastValueOfARepeatedId) {
    const std::int64_t ids[] = {*insert_piece(db(), wall(1, 100.0f), test::TEST_NOW),
                                *insert_piece(db(), wall(1, 100.0f), test::TEST_NOW),
                                *insert_piece(db(), wall(1, 100.0f), test::TEST_NOW)};
    // Enough rows out of id order that a sort which does not keep equal ids
    // in their order would mix them up.
    std::vector<PieceHp> rows;
    // k walks the ids in reverse, ids[2], ids[1], ids[0], and repeats; the last row for ids[0] is
    // k = 59, for ids[1] k = 58 and for ids[2] k = 57, which gives the expected result below.
    for (int k = 0; k < 60; ++k) rows.push_back({ids[2 - k % 3], static_cast<float>(k)});
    ASSERT_TRUE(save_piece_hp(db(), rows).ok());
    std::vector<float> hp;
    for (const StoredPiece& piece : must_load(db())) hp.push_back(piece.hp);
    EXPECT_EQ(hp, (std::vector<float>{59.0f, 58.0f, 57.0f}));
}

TEST_F(Pieces, SavePieceHpWritesNothingWhenTheSecondOfThreeFails) {
    std::int64_t ids[3];
    for (std::int64_t& id : ids) id = *insert_piece(db(), wall(1, 100.0f), test::TEST_NOW);
    // The trigger refuses only the update of the middle piece, so a row written before it in the
    // batch must be rolled back with it.
    test::refuse_writes(db(), "plot_pieces", "UPDATE", "NEW.id = " + std::to_string(ids[1]));
    const PieceHp rows[] = {{ids[0], 10.0f}, {ids[1], 20.0f}, {ids[2], 30.0f}};
    const Status saved = save_piece_hp(db(), rows);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "refused by test");
    // The failed batch must not leave a transaction open on the connection.
    EXPECT_FALSE(db().in_transaction());
    EXPECT_EQ(test::count_rows(db(), "plot_pieces WHERE hp != 100.0"), 0);
}

TEST_F(Pieces, NanHitPointsFailTheWholeFlush) {
    const std::int64_t a = *insert_piece(db(), wall(1, 100.0f), test::TEST_NOW);
    const std::int64_t b = *insert_piece(db(), wall(1, 100.0f), test::TEST_NOW);
    const PieceHp rows[] = {{a, 50.0f}, {b, std::numeric_limits<float>::quiet_NaN()}};
    const Status saved = save_piece_hp(db(), rows);
    ASSERT_FALSE(saved.ok());
    // The NaN reaches the column as NULL, as SQLite stores it, and the NOT NULL rule on hp rejects
    // it; the 50 already given to a is undone with it.
    EXPECT_EQ(saved.error(), "NOT NULL constraint failed: plot_pieces.hp");
    EXPECT_EQ(test::count_rows(db(), "plot_pieces WHERE hp = 50.0"), 0);
}

TEST_F(Pieces, EmptyFlushCommitsAndLeavesNoTransactionOpen) {
    // A default span carries no rows, and the call must report success rather than treat nothing
    // to save as a failure.
    ASSERT_TRUE(save_piece_hp(db(), std::span<const PieceHp>{}).ok());
    EXPECT_FALSE(db().in_transaction());
}

// Fixture for delete_piece: a kiln's two stores are chest rows under its id and under its negated
// id, here 12 and -12.
class DeletePiece : public test::DatabaseTest {
protected:
    // Kiln 12 with both stores and a job, and chest 13 beside it.
    void SetUp() override {
        DatabaseTest::SetUp();
        test::execute(db(),
                      "INSERT INTO plot_pieces (id, account, kind, ax, az, level, rot, quality, hp, created) "
                      "VALUES (12, 1, 'forno', 0, 0, 0, 0, 50, 80.0, 0), "
                      "(13, 1, 'bau', 1, 0, 0, 0, 50, 80.0, 0)");
        // Ids 12 and -12 are the kiln's stores and 13 is the chest's own; all three hold the same
        // line of items.
        for (const std::int64_t id : {12, -12, 13}) ASSERT_TRUE(save_chest(db(), id, "argila 2 50 0\n").ok());
        // The only machine job, on kiln 12, so machine_jobs must be empty once the kiln is
        // deleted.
        ASSERT_TRUE(save_machine_job(db(), MachineJob{12, "tijolo", 4.5f, 2, 60, 1}).ok());
    }
};

TEST_F(DeletePiece, KilnTakesItsStoresAndJobWithIt) {
    ASSERT_TRUE(delete_piece(db(), 12).ok());
    // Only chest 13 remains in both tables, so deleting 12 also removed the store under -12.
    EXPECT_EQ(test::query_text(db(), "SELECT group_concat(id) FROM plot_pieces"), "13");
    EXPECT_EQ(test::query_text(db(), "SELECT group_concat(piece_id) FROM chest_items"), "13");
    EXPECT_EQ(test::count_rows(db(), "machine_jobs"), 0);
}

TEST_F(DeletePiece, FailingStepLeavesThePieceWhole) {
    struct Case {
        const char* name;
        const char* table;
    };
    const Case cases[] = {
        {"stores refuse", "chest_items"},
        {"job refuses", "machine_jobs"},
    };
    for (const Case& c : cases) {
        // Refuses every delete on the case's table, so delete_piece fails wherever it touches that
        // table; the counts below are exactly those SetUp created.
        test::refuse_writes(db(), c.table, "DELETE", "1");
        const Status deleted = delete_piece(db(), 12);
        ASSERT_FALSE(deleted.ok()) << c.name;
        EXPECT_EQ(deleted.error(), "refused by test") << c.name;
        EXPECT_FALSE(db().in_transaction()) << c.name;
        EXPECT_EQ(test::count_rows(db(), "plot_pieces"), 2) << c.name;
        EXPECT_EQ(test::count_rows(db(), "chest_items"), 3) << c.name;
        EXPECT_EQ(test::count_rows(db(), "machine_jobs"), 1) << c.name;
        // Removes the refusal by its trigger name, refuse_ plus the table, so the next case fails
        // only on its own table.
        test::execute(db(), (std::string("DROP TRIGGER refuse_") + c.table).c_str());
    }
}

}  // namespace
}  // namespace ilvo
