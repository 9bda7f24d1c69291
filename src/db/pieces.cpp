/*
 * Stores plot pieces: it loads them all, inserts one, writes hit points as a batch in id order,
 * and deletes a piece with its chest and kiln rows inside one transaction.
 */
#include "db/pieces.h"

#include "db/run.h"
#include "db/transaction.h"

#include <algorithm>

namespace ilvo {
namespace {

// Runs the one UPDATE once per row. An id with no matching row updates nothing and raises no SQL
// error.
Status write_piece_hp(Database& db, std::span<const PieceHp> rows) {
    return run_batch(db, "UPDATE plot_pieces SET hp = ?2 WHERE id = ?1", rows,
                     [](Statement& statement, const PieceHp& row) {
                         statement.bind_integer(1, row.id);
                         statement.bind_real(2, row.hp);
                     });
}

}  // namespace

Result<std::vector<StoredPiece>> load_plot_pieces(Database& db) {
    return load_rows<StoredPiece>(db, "SELECT id, account, kind, ax, az, level, rot, quality, hp FROM plot_pieces",
                                  [](ColumnReader& columns) {
                                      StoredPiece piece;
                                      piece.id = columns.integer(0);
                                      piece.account = columns.integer(1);
                                      piece.kind = columns.text(2);
                                      // Narrowing keeps the low bits.
                                      piece.ax = static_cast<std::uint8_t>(columns.integer(3));
                                      piece.az = static_cast<std::uint8_t>(columns.integer(4));
                                      // level, rot and quality narrow like ax and az: a stored 257
                                      // loads as 1.
                                      piece.level = static_cast<std::uint8_t>(columns.integer(5));
                                      piece.rot = static_cast<std::uint8_t>(columns.integer(6));
                                      piece.quality = static_cast<std::uint8_t>(columns.integer(7));
                                      piece.hp = columns.real(8);
                                      return piece;
                                  });
}

// The id column is left out of the insert, so the table assigns it, and `now` fills created.
Result<std::int64_t> insert_piece(Database& db, const PieceValues& piece, std::int64_t now) {
    return run_insert(db,
                      "INSERT INTO plot_pieces (account, kind, ax, az, level, rot, quality, hp, created) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                      [&](Statement& statement) {
                          statement.bind_integer(1, piece.account);
                          statement.bind_text(2, piece.kind);
                          statement.bind_integer(3, piece.ax);
                          statement.bind_integer(4, piece.az);
                          statement.bind_integer(5, piece.level);
                          statement.bind_integer(6, piece.rot);
                          statement.bind_integer(7, piece.quality);
                          statement.bind_real(8, piece.hp);
                          statement.bind_integer(9, now);
                      });
}

// An empty span counts as sorted, so write_piece_hp receives it as is.
Status save_piece_hp(Database& db, std::span<const PieceHp> rows) {
    // Written in id order, the table's own order, so that each update finds
    // its row beside the previous one instead of anywhere in the file; a
    // repeated id keeps its place among its equals, so its last value stays.
    const auto by_id = [](const PieceHp& a, const PieceHp& b) { return a.id < b.id; };
    // Sorted input is written straight from the caller's span; only unsorted input is copied and
    // sorted. Ids 7, 3, 7 become 3, 7, 7 with the two 7s in their first order, so the later value
    // is written last.
    if (std::is_sorted(rows.begin(), rows.end(), by_id)) return write_piece_hp(db, rows);
    std::vector<PieceHp> in_id_order(rows.begin(), rows.end());
    std::stable_sort(in_id_order.begin(), in_id_order.end(), by_id);
    return write_piece_hp(db, in_id_order);
}

// Removes the piece row, its chest_items rows under both the id and its negation (the kiln's
// output), and its machine job.
Status delete_piece(Database& db, std::int64_t piece_id) {
    static constexpr std::string_view DELETES[] = {
        "DELETE FROM plot_pieces WHERE id = ?1",
        "DELETE FROM chest_items WHERE piece_id = ?1 OR piece_id = -?1",
        "DELETE FROM machine_jobs WHERE piece_id = ?1",
    };
    // A piece must never lose its row and keep its stores, or the reverse.
    Result<Transaction> transaction = Transaction::begin(db);
    // A failed begin returns before any delete runs.
    if (!transaction) return std::move(transaction).take_error();
    for (const std::string_view sql : DELETES) {
        Status deleted = run_statement(db, sql, [&](Statement& statement) { statement.bind_integer(1, piece_id); });
        // The first failing delete returns without committing, and the deletes after it never run.
        if (!deleted) return deleted;
    }
    // Only the commit lets the three deletes land together; its status is the result.
    return transaction->commit();
}

}  // namespace ilvo
