/*
 * Checks that each loader (plot pieces, world items, machine jobs, resource nodes, chest items,
 * permissions and the account lookup) fails the whole load when one row holds NULL or a value of
 * the wrong SQLite storage class. The failure message must name the column and its index. Each
 * case gets a fresh database file holding two good plot pieces, then runs its own statement that
 * spoils or adds a row. Its loader then runs through one shared lambda signature.
 */
#include "db/accounts.h"
#include "db/chests.h"
#include "db/machine_jobs.h"
#include "db/permissions.h"
#include "db/pieces.h"
#include "db/resource_nodes.h"
#include "db/world_items.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ilvo {
namespace {

// Turns any loader's Result into a Status, so loaders with different row types fit one case table.
// An error is passed on, and a value becomes a default-constructed Status.
template <class T>
Status status_of(Result<T> result) {
    // The result is taken by value so it can be moved from when calling take_error.
    if (!result) return std::move(result).take_error();
    return {};
}

// A load fails as a whole, with the offending column named, when one row
// holds NULL in a required column or a value of another storage class.
TEST(Conversions, WrongStorageClassOrNullFailsTheLoad) {
    struct Case {
        const char* name;
        const char* rows;
        std::function<Status(Database&)> load;
        const char* error;
    };
    const auto pieces = [](Database& db) { return status_of(load_plot_pieces(db)); };
    const auto items = [](Database& db) { return status_of(load_world_items(db)); };
    const auto jobs = [](Database& db) { return status_of(load_machine_jobs(db)); };
    const auto nodes = [](Database& db) { return status_of(load_resource_nodes(db)); };
    const auto chests = [](Database& db) { return status_of(load_chest_items(db)); };
    const auto permissions = [](Database& db) { return status_of(load_permissions(db)); };
    // Looks up "a", the name the offline_skill case inserts.
    const auto account = [](Database& db) { return status_of(find_account(db, "a")); };
    // Each expected message names the column and its zero-based index. For example, ax is the
    // fourth column of plot_pieces, so it shows as index 3.
    const Case cases[] = {
        {"text in an integer column", "UPDATE plot_pieces SET ax = 'north' WHERE id = 2", pieces,
         "column ax (index 3) holds TEXT where INTEGER is expected"},
        {"fraction in an integer column", "UPDATE plot_pieces SET quality = 1.5 WHERE id = 2", pieces,
         "column quality (index 7) holds REAL where INTEGER is expected"},
        {"text in a real column", "UPDATE plot_pieces SET hp = 'full' WHERE id = 2", pieces,
         "column hp (index 8) holds TEXT where REAL is expected"},
        {"blob in a text column", "UPDATE plot_pieces SET kind = x'6b' WHERE id = 2", pieces,
         "column kind (index 2) holds BLOB where TEXT is expected"},
        {"text in an optional integer column",
         "INSERT INTO world_items (item, qty, quality, x, y, z, created, plot_owner) VALUES ('p', 1, 1, 0, 0, 0, 0, 'x')",
         items, "column plot_owner (index 7) holds TEXT where INTEGER is expected"},
        {"null recipe", "INSERT INTO machine_jobs VALUES (1, NULL, 1.0, 1, 1, 1)", jobs,
         "column recipe (index 1) holds NULL where TEXT is expected"},
        {"null amount", "INSERT INTO resource_nodes VALUES (1, NULL, 0)", nodes,
         "column amount (index 1) holds NULL where REAL is expected"},
        {"blob store", "INSERT INTO chest_items VALUES (1, x'00')", chests,
         "column inventory (index 1) holds BLOB where TEXT is expected"},
        {"text guest", "INSERT INTO permissions VALUES (1, 'guest')", permissions,
         "column guest (index 1) holds TEXT where INTEGER is expected"},
        {"blob offline skill",
         "INSERT INTO accounts (name, pubkey, created, offline_skill) VALUES ('a', x'', 0, x'01')", account,
         "column offline_skill (index 9) holds BLOB where TEXT is expected"},
    };
    // A new TempDir on each pass keeps one case's spoiled rows out of the next.
    for (const Case& c : cases) {
        const test::TempDir dir;
        const std::string path = (dir.path() / "loose.db").string();
        // Tables from a file whose columns lack the NOT NULL constraints.
        test::run_raw_sql(path,
                          "CREATE TABLE machine_jobs (piece_id INTEGER PRIMARY KEY, recipe TEXT, remaining REAL, "
                          "qty INTEGER, quality INTEGER, operator INTEGER);"
                          "CREATE TABLE resource_nodes (id INTEGER PRIMARY KEY, amount REAL, updated INTEGER);");
        // Opened after the raw tables are made, so machine_jobs and resource_nodes keep their
        // loose columns and the NULL cases reach the loaders instead of failing at insert.
        Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
        ASSERT_TRUE(db.ok()) << db.error();
        // A good piece before the one the case spoils.
        test::execute(*db,
                      "INSERT INTO plot_pieces VALUES (1, 1, 'k', 0, 0, 0, 0, 50, 1.0, 0), "
                      "(2, 1, 'k', 0, 0, 0, 0, 50, 1.0, 0)");
        // Row 1 stays good, so a loader that checked only the first row would not fail.
        test::execute(*db, c.rows);
        const Status loaded = c.load(*db);
        // Stops the whole test at the first case that loads; c.name tells which.
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_EQ(loaded.error(), c.error) << c.name;
    }
}

}  // namespace
}  // namespace ilvo
