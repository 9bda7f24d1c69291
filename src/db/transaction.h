#pragma once
// A deferred transaction that is rolled back unless committed, so statements
// that must stand together are written all or not at all. Transactions nest:
// one begun inside another is a savepoint of it, so a rule can write its own
// rows and the player's in one transaction while each writer keeps its own.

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

    // The outermost commit writes everything since it began; an inner one
    // hands its writes to the transaction around it. On a failed commit this
    // level is rolled back, and the commit's error returned.
    Status commit();

private:
    Transaction(Database& db, bool outermost) : db_(&db), outermost_(outermost) {}
    void roll_back();

    Database* db_;  // null once committed or rolled back
    bool outermost_;
};

}  // namespace ilvo
