#pragma once
// The ways an operation runs its fixed statement: a write prepared for the
// one call, an insert that returns its row id, a query read row by row (or
// into a list of records or a map), and a batch of writes through a cached statement
// in one transaction.

#include "common/result.h"
#include "db/database.h"
#include "db/statement.h"
#include "db/transaction.h"

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace ilvo {

// `bind` sets the statement's parameters.
template <class Bind>
Status run_statement(Database& db, std::string_view sql, Bind&& bind) {
    Result<Statement> statement = db.prepare(sql);
    if (!statement) return std::move(statement).take_error();
    bind(*statement);
    return statement->run();
}

template <class Bind>
Result<std::int64_t> run_insert(Database& db, std::string_view sql, Bind&& bind) {
    if (Status inserted = run_statement(db, sql, std::forward<Bind>(bind)); !inserted) {
        return std::move(inserted).take_error();
    }
    return db.last_insert_rowid();
}

// `read_row` takes a ColumnReader per result row and returns the row's Status;
// the first failing row ends the query with its error.
template <class ReadRow>
Status run_query(Database& db, std::string_view sql, ReadRow&& read_row) {
    Result<Statement> statement = db.prepare(sql);
    if (!statement) return std::move(statement).take_error();
    return for_each_row(*statement, std::forward<ReadRow>(read_row));
}

// Reads every result row into a record with `read_row`, which takes a
// ColumnReader; the first row that does not convert ends the load.
template <class Record, class ReadRow>
Result<std::vector<Record>> load_rows(Database& db, std::string_view sql, ReadRow&& read_row) {
    std::vector<Record> records;
    Status loaded = run_query(db, sql, [&](ColumnReader& columns) {
        records.push_back(read_row(columns));
        return columns.status();
    });
    if (!loaded) return std::move(loaded).take_error();
    return records;
}

// Reads every result row into a map with `read_row`, which takes a
// ColumnReader and returns the row's key and value; a later row of the same
// key wins, and the first row that does not convert ends the load.
template <class Key, class Value, class ReadRow>
Result<std::map<Key, Value>> load_map(Database& db, std::string_view sql, ReadRow&& read_row) {
    std::map<Key, Value> entries;
    Status loaded = run_query(db, sql, [&](ColumnReader& columns) {
        std::pair<Key, Value> entry = read_row(columns);
        if (Status read = columns.status(); !read) return read;
        entries.insert_or_assign(entry.first, std::move(entry.second));
        return Status{};
    });
    if (!loaded) return std::move(loaded).take_error();
    return entries;
}

// Runs the statement once per row in order, all in one deferred transaction:
// either every row is written or, at the first failing one, none is. An
// empty list still begins and commits.
template <class Row, class BindRow>
Status run_batch(Database& db, std::string_view sql, std::span<const Row> rows, BindRow&& bind_row) {
    Result<Transaction> transaction = Transaction::begin(db);
    if (!transaction) return std::move(transaction).take_error();
    {
        // Goes back to the cache before the transaction ends, whichever way it ends.
        Result<CachedStatement> statement = db.prepare_cached(sql);
        if (!statement) return std::move(statement).take_error();
        for (const Row& row : rows) {
            bind_row(**statement, row);
            if (Status written = (*statement)->run(); !written) return written;
        }
    }
    return transaction->commit();
}

}  // namespace ilvo
