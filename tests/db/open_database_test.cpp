/*
 * Tests open_database end to end. It creates directories, the full table layout and indexes, sets
 * WAL with NORMAL sync and keeps data on reopening. It also upgrades older files through numbered
 * schema versions, refuses newer ones untouched and reports SQLite's own error text. Account names
 * must be unique ignoring letter case, through NOCASE on name for ASCII and a unique name_key kept
 * current even for rows written by plain SQL. Files the opening refused are inspected from a
 * separate in-memory connection that ATTACHes them.
 */
#include "db/accounts.h"
#include "db/database.h"
#include "db/world_items.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using test::DatabaseTest;
using test::TempDir;

// Each column as "name TYPE", then " NOT NULL", " DEFAULT value" and " PK n"
// (its place in the primary key) where they apply.
std::vector<std::string> column_definitions(Database& db, const std::string& table) {
    // One query per column, by cid from 0 up to the count, keeps the table's declared order. The
    // table name is spliced into the SQL, so it must contain no quote. A default keeps its quotes,
    // so the inventory column reads "inventory TEXT NOT NULL DEFAULT ''".
    std::vector<std::string> definitions;
    const std::int64_t count = test::query_integer(db, "SELECT COUNT(*) FROM pragma_table_info('" + table + "')");
    for (std::int64_t i = 0; i < count; ++i) {
        definitions.push_back(test::query_text(
            db,
            "SELECT name || ' ' || type || CASE WHEN \"notnull\" THEN ' NOT NULL' ELSE '' END"
            " || ifnull(' DEFAULT ' || dflt_value, '') || CASE WHEN pk > 0 THEN ' PK ' || pk ELSE '' END"
            " FROM pragma_table_info('" +
                table + "') WHERE cid = " + std::to_string(i)));
    }
    return definitions;
}

std::string schema_text(Database& db) {
    // Ordering by name makes the text comparable between openings. group_concat skips NULL sql,
    // such as automatic indexes.
    return test::query_text(db, "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master ORDER BY name)");
}

TEST(OpenDatabase, CreatesMissingDirectoriesAndTheWholeSchema) {
    const TempDir dir;
    // Two directory levels that do not exist yet, so open_database must create them before the
    // file.
    const std::string path = (dir.path() / "data" / "saves" / "server.db").string();
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    struct Table {
        const char* name;
        std::vector<std::string> columns;
    };
    // Permissions reads PK 1 and PK 2, a two-column primary key with owner first.
    const Table tables[] = {
        {"accounts",
         {"id INTEGER PK 1", "name TEXT NOT NULL", "pubkey BLOB NOT NULL", "created INTEGER NOT NULL",
          "last_login INTEGER", "pos_x REAL", "pos_y REAL", "pos_z REAL", "yaw REAL",
          "inventory TEXT NOT NULL DEFAULT ''", "skills TEXT NOT NULL DEFAULT ''", "offline_skill TEXT",
          "last_logout INTEGER", "name_key TEXT"}},
        {"world_items",
         {"id INTEGER PK 1", "item TEXT NOT NULL", "qty INTEGER NOT NULL", "quality INTEGER NOT NULL",
          "x REAL NOT NULL", "y REAL NOT NULL", "z REAL NOT NULL", "created INTEGER NOT NULL", "plot_owner INTEGER",
          "dur INTEGER NOT NULL DEFAULT 0"}},
        {"plot_pieces",
         {"id INTEGER PK 1", "account INTEGER NOT NULL", "kind TEXT NOT NULL", "ax INTEGER NOT NULL",
          "az INTEGER NOT NULL", "level INTEGER NOT NULL", "rot INTEGER NOT NULL", "quality INTEGER NOT NULL",
          "hp REAL NOT NULL", "created INTEGER NOT NULL"}},
        {"chest_items", {"piece_id INTEGER PK 1", "inventory TEXT NOT NULL DEFAULT ''"}},
        {"resource_nodes", {"id INTEGER PK 1", "amount REAL NOT NULL", "updated INTEGER NOT NULL"}},
        {"permissions", {"owner INTEGER NOT NULL PK 1", "guest INTEGER NOT NULL PK 2"}},
        {"machine_jobs",
         {"piece_id INTEGER PK 1", "recipe TEXT NOT NULL", "remaining REAL NOT NULL", "qty INTEGER NOT NULL",
          "quality INTEGER NOT NULL", "operator INTEGER NOT NULL"}},
    };
    for (const Table& table : tables) {
        EXPECT_EQ(column_definitions(*db, table.name), table.columns) << table.name;
    }
    // count_rows only appends its argument after FROM, so a WHERE clause can ride along.
    EXPECT_EQ(test::count_rows(*db, "sqlite_master WHERE type = 'table'"), 7);
    EXPECT_EQ(test::query_text(*db, "SELECT tbl_name FROM sqlite_master WHERE name = 'plot_pieces_account'"),
              "plot_pieces");
    EXPECT_EQ(test::query_text(*db, "SELECT group_concat(name) FROM pragma_index_info('plot_pieces_account')"),
              "account");
    // A unique flag of 1 shows accounts_name_key is a UNIQUE index, which is what rejects
    // duplicate keys.
    EXPECT_EQ(test::query_integer(*db,
                                  "SELECT \"unique\" FROM pragma_index_list('accounts') "
                                  "WHERE name = 'accounts_name_key'"),
              1);
    // Version 2 is the latest this build knows, as the refusal of version 3 below also states.
    EXPECT_EQ(test::query_integer(*db, "PRAGMA user_version"), 2);
}

TEST(OpenDatabase, UsesWriteAheadLogWithNormalSync) {
    const TempDir dir;
    Result<Database> db = open_database((dir.path() / "server.db").string(), DatabaseAccess::sole_writer);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(test::query_text(*db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(test::query_integer(*db, "PRAGMA synchronous"), 1);  // NORMAL
}

TEST(OpenDatabase, OpeningAgainKeepsSchemaAndRows) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    std::string first_schema;
    {
        Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
        ASSERT_TRUE(db.ok()) << db.error();
        ASSERT_TRUE(create_account(*db, "ana", PublicKey{7}, 100).ok());
        first_schema = schema_text(*db);
    }
    Result<Database> again = open_database(path, DatabaseAccess::sole_writer);
    ASSERT_TRUE(again.ok()) << again.error();
    // The stored SQL must match exactly, so reopening must not re-run column additions, which
    // would rewrite it.
    EXPECT_EQ(schema_text(*again), first_schema);
    Result<std::optional<AccountRecord>> ana = find_account(*again, "ana");
    ASSERT_TRUE(ana.ok()) << ana.error();
    ASSERT_TRUE(ana->has_value());
    EXPECT_EQ((*ana)->public_key, PublicKey{7});
}

TEST(OpenDatabase, AddsTheLaterColumnsToAFileFromBeforeThem) {
    const TempDir dir;
    const std::string path = (dir.path() / "old.db").string();
    // Built with SQLite alone, so the file has only the early columns and no user_version.
    test::run_raw_sql(path, R"sql(
        CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, pubkey BLOB NOT NULL,
            created INTEGER NOT NULL, last_login INTEGER, pos_x REAL, pos_y REAL, pos_z REAL, yaw REAL,
            inventory TEXT NOT NULL DEFAULT '');
        CREATE TABLE world_items (id INTEGER PRIMARY KEY, item TEXT NOT NULL, qty INTEGER NOT NULL,
            quality INTEGER NOT NULL, x REAL NOT NULL, y REAL NOT NULL, z REAL NOT NULL, created INTEGER NOT NULL);
        INSERT INTO accounts (id, name, pubkey, created, inventory) VALUES (3, 'Velho', zeroblob(32), 10, 'pedra 5');
        INSERT INTO world_items VALUES (9, 'pedra', 4, 50, 1.5, 0.0, -2.5, 10);
    )sql");

    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    ASSERT_TRUE(db.ok()) << db.error();

    // A lower-case lookup finds the mixed-case row, and the old inventory survives. The added
    // columns read as their defaults: empty skills, no offline skill or logout, dur 0 and no plot
    // owner.
    Result<std::optional<AccountRecord>> account = find_account(*db, "velho");
    ASSERT_TRUE(account.ok()) << account.error();
    ASSERT_TRUE(account->has_value());
    EXPECT_EQ((*account)->id, 3);
    EXPECT_EQ((*account)->inventory, "pedra 5");
    EXPECT_EQ((*account)->skills, "");
    EXPECT_FALSE((*account)->offline_skill.has_value());
    EXPECT_FALSE((*account)->last_logout.has_value());

    Result<std::vector<StoredItem>> items = load_world_items(*db);
    ASSERT_TRUE(items.ok()) << items.error();
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].dur, 0);
    EXPECT_FALSE((*items)[0].plot_owner.has_value());
    EXPECT_EQ((*items)[0].x, 1.5f);
}

TEST(OpenDatabase, AcceptsUriAndMemoryNames) {
    const TempDir dir;
    const std::string file = (dir.path() / "uri.db").string();
    // With mode=rwc, the file must be created at the path after "file:", not under the whole
    // string as a name.
    Result<Database> db = open_database("file:" + file + "?mode=rwc", DatabaseAccess::sole_writer);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_TRUE(std::filesystem::is_regular_file(file));

    Result<Database> memory = open_database(":memory:", DatabaseAccess::sole_writer);
    ASSERT_TRUE(memory.ok()) << memory.error();
    EXPECT_EQ(test::count_rows(*memory, "sqlite_master WHERE type = 'table'"), 7);
}

TEST(OpenDatabase, ReportsSqliteTextWhenTheFileCannotServe) {
    const TempDir dir;
    const std::filesystem::path not_a_database = dir.path() / "notes.txt";
    std::ofstream(not_a_database) << "these are not the pages of a database, only text that is long enough to read";
    // Inside the test's own folder, as the name's lock file goes beside it.
    const std::filesystem::path folder = dir.path() / "folder";
    std::filesystem::create_directory(folder);
    struct Case {
        const char* name;
        std::string path;
        const char* error;
    };
    // A directory and a path under a regular file both give SQLite's generic open error. A
    // readable file without a database header gives "file is not a database". The error is
    // SQLite's text with no prefix added.
    const Case cases[] = {
        {"path is a directory", folder.string(), "unable to open database file"},
        {"parent is a plain file", (not_a_database / "server.db").string(), "unable to open database file"},
        {"file is not a database", not_a_database.string(), "file is not a database"},
    };
    for (const Case& c : cases) {
        Result<Database> db = open_database(c.path, DatabaseAccess::sole_writer);
        ASSERT_FALSE(db.ok()) << c.name;
        EXPECT_EQ(db.error(), c.error) << c.name;
    }
}

using AccountNames = DatabaseTest;

TEST_F(AccountNames, DifferOnlyInLetterCaseCannotBothExist) {
    ASSERT_TRUE(create_account(db(), "Mariana", PublicKey{}, 1).ok());
    ASSERT_TRUE(create_account(db(), "élan", PublicKey{}, 1).ok());
    ASSERT_TRUE(create_account(db(), "Οδυσσευς", PublicKey{}, 1).ok());
    struct Case {
        const char* what;
        const char* name;
        const char* error;
    };
    // The ASCII twin is stopped by NOCASE on name. The non-ASCII twins pass that and are stopped
    // by the unique name_key instead, so the key must treat a word-final sigma and the ordinary
    // one as one letter.
    const Case cases[] = {
        {"ASCII letters", "MARIANA", "UNIQUE constraint failed: accounts.name"},
        {"a Latin letter beyond ASCII", "Élan", "UNIQUE constraint failed: accounts.name_key"},
        {"the final sigma", "ΟΔΥΣΣΕΥΣ", "UNIQUE constraint failed: accounts.name_key"},
    };
    for (const Case& c : cases) {
        Result<std::int64_t> twin = create_account(db(), c.name, PublicKey{}, 1);
        ASSERT_FALSE(twin.ok()) << c.what;
        EXPECT_EQ(twin.error(), c.error) << c.what;
    }
    // Each failed insert leaves no row behind, so only the three first accounts remain.
    EXPECT_EQ(test::count_rows(db(), "accounts"), 3);
}

TEST_F(AccountNames, KeyFollowsRowsWrittenByHandAndRenames) {
    // An INSERT and an UPDATE written as plain SQL both get their key, so it is kept inside the
    // database, not only by create_account.
    test::execute(db(), "INSERT INTO accounts (name, pubkey, created) VALUES ('ÁRVORE', x'', 0)");
    EXPECT_EQ(test::query_text(db(), "SELECT name_key FROM accounts"), "árvore");
    test::execute(db(), "UPDATE accounts SET name = 'Ωmega'");
    EXPECT_EQ(test::query_text(db(), "SELECT name_key FROM accounts"), "ωmega");
    Result<std::optional<AccountRecord>> found = find_account(db(), "ΩMEGA");
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_TRUE(found->has_value());
}

// A file as the builds before the numbered layout left it: every column of
// those days, version 0.
constexpr const char* UNNUMBERED_FILE = R"sql(
    CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, pubkey BLOB NOT NULL,
        created INTEGER NOT NULL, last_login INTEGER, pos_x REAL, pos_y REAL, pos_z REAL, yaw REAL,
        inventory TEXT NOT NULL DEFAULT '', skills TEXT NOT NULL DEFAULT '', offline_skill TEXT,
        last_logout INTEGER);
    CREATE TABLE world_items (id INTEGER PRIMARY KEY, item TEXT NOT NULL, qty INTEGER NOT NULL,
        quality INTEGER NOT NULL, x REAL NOT NULL, y REAL NOT NULL, z REAL NOT NULL, created INTEGER NOT NULL,
        plot_owner INTEGER, dur INTEGER NOT NULL DEFAULT 0);
)sql";

TEST(SchemaVersion, UnnumberedFileGetsItsNameKeysAndTheLatestVersion) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    // A version 0 file: opening runs both steps to version 2 and fills name_key for rows already
    // there.
    test::run_raw_sql(path, UNNUMBERED_FILE);
    test::run_raw_sql(path, R"sql(
        INSERT INTO accounts (id, name, pubkey, created) VALUES (3, 'ΟΔΥΣΣΕΥΣ', zeroblob(32), 10);
        INSERT INTO accounts (id, name, pubkey, created) VALUES (5, 'Kai', zeroblob(32), 10);
    )sql");
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(test::query_integer(*db, "PRAGMA user_version"), 2);
    EXPECT_EQ(test::query_text(*db, "SELECT name_key FROM accounts WHERE id = 3"), "οδυσσευς");
    struct Case {
        const char* asked;
        std::int64_t id;
    };
    // The key itself finds id 3. The accented spelling finds nothing, shown as 0, because case is
    // folded but accents are not. Two other spellings of the second account both reach id 5.
    const Case cases[] = {{"οδυσσευς", 3}, {"Οδυσσεύς", 0}, {"\u212Aai", 5}, {"KAI", 5}};
    for (const Case& c : cases) {
        Result<std::optional<AccountRecord>> found = find_account(*db, c.asked);
        ASSERT_TRUE(found.ok()) << found.error();
        EXPECT_EQ(found->has_value() ? (*found)->id : 0, c.id) << c.asked;
    }
}

TEST(SchemaVersion, NewerFileIsRefusedUntouched) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    // Version 3 is above the 2 this build knows.
    test::run_raw_sql(path, "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT); PRAGMA user_version = 3;");
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error(),
              "the database was written by a newer build (schema version 3; this build knows up to 2): start it with "
              "that build or a later one");

    // Inspected from another connection so open_database does not open the refused file again. One
    // schema entry and a "delete" journal mode show the refusal changed neither the schema nor the
    // journal mode.
    Result<Database> raw = open_database(":memory:", DatabaseAccess::sole_writer);
    ASSERT_TRUE(raw.ok()) << raw.error();
    test::execute(*raw, ("ATTACH DATABASE '" + path + "' AS newer").c_str());
    EXPECT_EQ(test::query_integer(*raw, "PRAGMA newer.user_version"), 3);
    EXPECT_EQ(test::count_rows(*raw, "newer.sqlite_master"), 1);
    EXPECT_EQ(test::query_text(*raw, "PRAGMA newer.journal_mode"), "delete");
}

TEST(SchemaVersion, FailedStepStopsTheOpeningAndKeepsTheLastFinishedStep) {
    struct Case {
        const char* what;
        const char* file;
        const char* error;
        std::int64_t version_after;
        std::int64_t accounts_after;
    };
    // A view named world_items fails step 1 at adding a column and nothing commits, so the version
    // stays 0. Two case clashes among five accounts let step 1 commit but stop step 2, leaving
    // version 1 and all five rows. Each clash group is listed as #id 'name', groups split by
    // semicolons, and the account without a twin is left out.
    const Case cases[] = {
        {"a column cannot be added", "CREATE VIEW world_items AS SELECT 1 AS id;",
         "schema update to version 1 failed: Cannot add a column to a view", 0, 0},
        {"two names are one in the full lower case",
         "INSERT INTO accounts (id, name, pubkey, created) VALUES (4, 'Élan', x'', 1), (7, 'élan', x'', 1), "
         "(8, 'Ana', x'', 1), (9, 'ΣΟΦΙΑ', x'', 1), (12, 'σοφια', x'', 1);",
         "schema update to version 2 failed: accounts whose names differ only in letter case: #4 'Élan', #7 'élan'; "
         "#9 'ΣΟΦΙΑ', #12 'σοφια'; rename all but one of each group, then start again; the player of a renamed "
         "account must rename its key file in the KelmoFPS key folder from \"identity-{old name}.key\" to "
         "\"identity-{new name}.key\" (names in lower case), or the account cannot be reached",
         1, 5},
    };
    for (const Case& c : cases) {
        // A fresh directory per case, because each case leaves a half-updated file.
        const TempDir dir;
        const std::string path = (dir.path() / "server.db").string();
        test::run_raw_sql(path, R"sql(
            CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
                pubkey BLOB NOT NULL, created INTEGER NOT NULL, last_login INTEGER, pos_x REAL, pos_y REAL,
                pos_z REAL, yaw REAL, inventory TEXT NOT NULL DEFAULT '');
        )sql");
        test::run_raw_sql(path, c.file);
        Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
        ASSERT_FALSE(db.ok()) << c.what;
        EXPECT_EQ(db.error(), c.error) << c.what;

        Result<Database> raw = open_database(":memory:", DatabaseAccess::sole_writer);
        ASSERT_TRUE(raw.ok()) << raw.error();
        test::execute(*raw, ("ATTACH DATABASE '" + path + "' AS failed").c_str());
        EXPECT_EQ(test::query_integer(*raw, "PRAGMA failed.user_version"), c.version_after) << c.what;
        EXPECT_EQ(test::count_rows(*raw, "failed.accounts"), c.accounts_after) << c.what;
    }
}

TEST(SchemaVersion, RenamedAccountLetsTheStoppedStepFinish) {
    const TempDir dir;
    const std::string path = (dir.path() / "server.db").string();
    test::run_raw_sql(path, UNNUMBERED_FILE);
    test::run_raw_sql(path,
                      "INSERT INTO accounts (id, name, pubkey, created) VALUES (4, 'Élan', x'', 1), "
                      "(7, 'élan', x'', 1);");
    // The clash stops the opening. Renaming one row in plain SQL clears it, so the next opening
    // finishes step 2 and each spelling resolves to its own id.
    ASSERT_FALSE(open_database(path, DatabaseAccess::sole_writer).ok());
    test::run_raw_sql(path, "UPDATE accounts SET name = 'élan2' WHERE id = 7;");
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(find_account(*db, "ÉLAN")->value().id, 4);
    EXPECT_EQ(find_account(*db, "ÉLAN2")->value().id, 7);
}

}  // namespace
}  // namespace ilvo
