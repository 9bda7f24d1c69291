#include "db/transaction.h"

#include <utility>

namespace ilvo {

Result<Transaction> Transaction::begin(Database& db) {
    const bool outermost = !db.in_transaction();
    // Outside a transaction a savepoint begins a deferred one.
    if (Status begun = db.execute("SAVEPOINT ilvo"); !begun) return std::move(begun).take_error();
    return Transaction(db, outermost);
}

Transaction::Transaction(Transaction&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), outermost_(other.outermost_) {}

Transaction::~Transaction() {
    if (db_ != nullptr) roll_back();
}

Status Transaction::commit() {
    Status committed = db_->execute("RELEASE ilvo");
    if (committed) {
        db_ = nullptr;
        return committed;
    }
    roll_back();
    return committed;
}

void Transaction::roll_back() {
    // Nothing useful can be done when the rollback itself fails (SQLite may
    // already have ended the whole transaction); the error that led here is
    // the one reported.
    Database& db = *std::exchange(db_, nullptr);
    if (outermost_) {
        if (db.in_transaction()) (void)db.execute("ROLLBACK");
    } else {
        (void)db.execute("ROLLBACK TO ilvo; RELEASE ilvo");
    }
}

}  // namespace ilvo
