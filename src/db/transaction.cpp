#include "db/transaction.h"

#include <utility>

namespace ilvo {

Result<Transaction> Transaction::begin(Database& db) {
    if (Status begun = db.execute("BEGIN DEFERRED"); !begun) return std::move(begun).take_error();
    return Transaction(db);
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() {
    if (db_ != nullptr) roll_back();
}

Status Transaction::commit() {
    Database& db = *std::exchange(db_, nullptr);
    Status committed = db.execute("COMMIT");
    if (!committed && db.in_transaction()) (void)db.execute("ROLLBACK");
    return committed;
}

void Transaction::roll_back() {
    // Nothing useful can be done when the rollback itself fails; the error
    // that led here is the one reported.
    (void)std::exchange(db_, nullptr)->execute("ROLLBACK");
}

}  // namespace ilvo
