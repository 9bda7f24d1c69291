#pragma once
// A deferred transaction that is rolled back unless committed, so statements
// that must stand together are written all or not at all.

#include "common/result.h"
#include "db/database.h"

namespace ilvo {

class Transaction {
public:
    static Result<Transaction> begin(Database& db);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // On a failed commit the transaction is rolled back if it is still open,
    // and the commit's error returned.
    Status commit();

private:
    explicit Transaction(Database& db) : db_(&db) {}
    void roll_back();

    Database* db_;  // null once committed or rolled back
};

}  // namespace ilvo
