#include "db/schema.h"

#include "db/run.h"
#include "db/transaction.h"

#include <fmt/format.h>

#include <iterator>
#include <string>

namespace ilvo {
namespace {

// The connection's settings, then the tables. Commits are not synced; the
// checkpoints, which the checkpointer takes off the writer's thread, are.
constexpr const char* TABLES = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, pubkey BLOB NOT NULL, created INTEGER NOT NULL, last_login INTEGER, pos_x REAL, pos_y REAL, pos_z REAL, yaw REAL, inventory TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS world_items (id INTEGER PRIMARY KEY, item TEXT NOT NULL, qty INTEGER NOT NULL, quality INTEGER NOT NULL, x REAL NOT NULL, y REAL NOT NULL, z REAL NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS plot_pieces (id INTEGER PRIMARY KEY, account INTEGER NOT NULL, kind TEXT NOT NULL, ax INTEGER NOT NULL, az INTEGER NOT NULL, level INTEGER NOT NULL, rot INTEGER NOT NULL, quality INTEGER NOT NULL, hp REAL NOT NULL, created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS plot_pieces_account ON plot_pieces(account);
CREATE TABLE IF NOT EXISTS chest_items (piece_id INTEGER PRIMARY KEY, inventory TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS resource_nodes (id INTEGER PRIMARY KEY, amount REAL NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS permissions (owner INTEGER NOT NULL, guest INTEGER NOT NULL, PRIMARY KEY (owner, guest));
CREATE TABLE IF NOT EXISTS machine_jobs (piece_id INTEGER PRIMARY KEY, recipe TEXT NOT NULL, remaining REAL NOT NULL, qty INTEGER NOT NULL, quality INTEGER NOT NULL, operator INTEGER NOT NULL);
)sql";

Result<std::int64_t> schema_version(Database& db) {
    std::int64_t version = 0;
    Status read = run_query(db, "PRAGMA user_version", [&](ColumnReader& columns) {
        version = columns.integer(0);
        return columns.status();
    });
    if (!read) return std::move(read).take_error();
    return version;
}

Result<bool> has_column(Database& db, std::string_view table, std::string_view column) {
    Result<Statement> statement = db.prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    if (!statement) return std::move(statement).take_error();
    statement->bind_text(1, table);
    statement->bind_text(2, column);
    return statement->step();
}

struct AddedColumn {
    const char* table;
    const char* column;
    const char* sql;
};

// Files from before the layout was numbered may hold any of these columns:
// each was added on its own, and its failure went unseen.
constexpr AddedColumn FIRST_COLUMNS[] = {
    {"world_items", "plot_owner", "ALTER TABLE world_items ADD COLUMN plot_owner INTEGER"},
    {"world_items", "dur", "ALTER TABLE world_items ADD COLUMN dur INTEGER NOT NULL DEFAULT 0"},
    {"accounts", "skills", "ALTER TABLE accounts ADD COLUMN skills TEXT NOT NULL DEFAULT ''"},
    {"accounts", "offline_skill", "ALTER TABLE accounts ADD COLUMN offline_skill TEXT"},
    {"accounts", "last_logout", "ALTER TABLE accounts ADD COLUMN last_logout INTEGER"},
};

Status add_first_columns(Database& db) {
    for (const AddedColumn& added : FIRST_COLUMNS) {
        Result<bool> present = has_column(db, added.table, added.column);
        if (!present) return std::move(present).take_error();
        if (*present) continue;
        if (Status altered = db.execute(added.sql); !altered) return altered;
    }
    return {};
}

// "#3 'Ana', #9 'ANA'; #4 'Élan', #7 'élan'": the accounts whose names are
// one in lower case, a group per name.
Result<std::string> accounts_sharing_a_name_key(Database& db) {
    std::string groups;
    std::string last_key;
    Status read = run_query(db,
                            "SELECT id, name, name_key FROM accounts WHERE name_key IN "
                            "(SELECT name_key FROM accounts GROUP BY name_key HAVING COUNT(*) > 1) "
                            "ORDER BY name_key, id",
                            [&](ColumnReader& columns) {
                                const std::int64_t id = columns.integer(0);
                                const std::string name = columns.text(1);
                                std::string key = columns.text(2);
                                if (!groups.empty()) groups += key == last_key ? ", " : "; ";
                                groups += fmt::format("#{} '{}'", id, name);
                                last_key = std::move(key);
                                return columns.status();
                            });
    if (!read) return std::move(read).take_error();
    return groups;
}

// The key follows the name on every insert and rename, whoever writes the row.
constexpr const char* NAME_KEY_TRIGGERS = R"sql(
CREATE TRIGGER accounts_name_key_insert AFTER INSERT ON accounts BEGIN
    UPDATE accounts SET name_key = unicode_lower(NEW.name) WHERE id = NEW.id;
END;
CREATE TRIGGER accounts_name_key_rename AFTER UPDATE OF name ON accounts BEGIN
    UPDATE accounts SET name_key = unicode_lower(NEW.name) WHERE id = NEW.id;
END;
)sql";

// The login compares names in the full Unicode lower case, which the name
// column's collation folds for ASCII letters only: the key column holds that
// lower case, so one index probe finds a name and no two accounts share it.
// Two stored names that are one in lower case stop the step: either account
// may be the one its player means, so the operator chooses, not the build.
Status add_name_key(Database& db) {
    if (Status added = db.execute("ALTER TABLE accounts ADD COLUMN name_key TEXT"); !added) return added;
    if (Status triggers = db.execute(NAME_KEY_TRIGGERS); !triggers) return triggers;
    if (Status filled = db.execute("UPDATE accounts SET name_key = unicode_lower(name)"); !filled) return filled;
    Result<std::string> shared = accounts_sharing_a_name_key(db);
    if (!shared) return std::move(shared).take_error();
    if (!shared->empty()) {
        return Error{fmt::format(
            "accounts whose names differ only in letter case: {}; rename all but one of each group, then start "
            "again; the player of a renamed account must rename its key file in the KelmoFPS key folder from "
            "\"identity-{{old name}}.key\" to \"identity-{{new name}}.key\" (names in lower case), or the account "
            "cannot be reached",
            *shared)};
    }
    return db.execute("CREATE UNIQUE INDEX accounts_name_key ON accounts(name_key)");
}

struct Migration {
    std::int64_t version;  // the version the file has after this step
    Status (*apply)(Database&);
    const char* record;  // sets the version; PRAGMA takes no bound value
};

constexpr Migration MIGRATIONS[] = {
    {1, add_first_columns, "PRAGMA user_version = 1"},
    {2, add_name_key, "PRAGMA user_version = 2"},
};
static_assert(static_cast<std::int64_t>(std::size(MIGRATIONS)) == SCHEMA_VERSION);

Status migrate(Database& db, const Migration& migration) {
    Result<Transaction> transaction = Transaction::begin(db);
    if (!transaction) return std::move(transaction).take_error();
    if (Status applied = migration.apply(db); !applied) return applied;
    if (Status recorded = db.execute(migration.record); !recorded) return recorded;
    return transaction->commit();
}

}  // namespace

Status bring_schema_up_to_date(Database& db) {
    Result<std::int64_t> version = schema_version(db);
    if (!version) return std::move(version).take_error();
    if (*version > SCHEMA_VERSION) {
        return Error{fmt::format(
            "the database was written by a newer build (schema version {}; this build knows up to {}): start it "
            "with that build or a later one",
            *version, SCHEMA_VERSION)};
    }
    if (Status created = db.execute(TABLES); !created) return created;
    for (const Migration& migration : MIGRATIONS) {
        if (migration.version <= *version) continue;
        if (Status migrated = migrate(db, migration); !migrated) {
            return Error{fmt::format("schema update to version {} failed: {}", migration.version, migrated.error())};
        }
    }
    return {};
}

}  // namespace ilvo
