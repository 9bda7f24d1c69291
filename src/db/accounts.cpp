/*
 * Reads and writes rows of the accounts table through prepared statements. find_account looks an
 * account up by its lower-cased name and turns the row into an AccountRecord through read_account.
 * read_account reads columns by position, so the SELECT's column list and read_account's indexes
 * must change together. The other functions bind numbered parameters to an INSERT or UPDATE and
 * hand the statement to run_statement, run_insert or run_batch. The two time setters share one
 * helper.
 */
#include "db/accounts.h"

#include "db/run.h"

#include "common/utf8_text.h"

#include <algorithm>
#include <string>

namespace ilvo {
namespace {

PublicKey stored_public_key(const std::vector<std::uint8_t>& bytes) {
    PublicKey key{};
    // The copy runs only when the sizes match, so a blob of any other length never writes past the
    // key array.
    if (bytes.size() == key.size()) std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

AccountRecord read_account(ColumnReader& columns) {
    AccountRecord account;
    account.id = columns.integer(0);
    account.name = columns.text(1);
    account.public_key = stored_public_key(columns.blob(2));
    const std::optional<float> x = columns.optional_real(3);
    const std::optional<float> feet_y = columns.optional_real(4);
    const std::optional<float> z = columns.optional_real(5);
    const std::optional<float> yaw = columns.optional_real(6);
    // A missing yaw alone does not drop the position; it reads as 0 radians.
    if (x && feet_y && z) account.position = StoredPosition{*x, *feet_y, *z, yaw.value_or(0.0f)};
    account.inventory = columns.text(7);
    account.skills = columns.text(8);
    account.offline_skill = columns.optional_text(9);
    account.last_logout = columns.optional_integer(10);
    return account;
}

Status set_account_time(Database& db, std::string_view sql, std::int64_t account, std::int64_t now) {
    // Both callers pass SQL that names the account ?1 and the time ?2, the order bound here.
    return run_statement(db, sql, [&](Statement& statement) {
        statement.bind_integer(1, account);
        statement.bind_integer(2, now);
    });
}

}  // namespace

Result<std::optional<AccountRecord>> find_account(Database& db, std::string_view name) {
    // One probe of the name key's index: the key is the full Unicode lower case.
    Result<Statement> statement = db.prepare(
        "SELECT id, name, pubkey, pos_x, pos_y, pos_z, yaw, inventory, skills, offline_skill, last_logout "
        "FROM accounts WHERE name_key = ?1");
    if (!statement) return std::move(statement).take_error();
    // The name is lower-cased before binding, so it probes the same key whatever letter case was
    // typed.
    statement->bind_text(1, lower_case_text(name));
    Result<bool> has_row = statement->step();
    if (!has_row) return std::move(has_row).take_error();
    // No row is a success that holds no account, unlike a failed step, which returns its error.
    if (!*has_row) return std::optional<AccountRecord>();
    ColumnReader columns(*statement);
    AccountRecord account = read_account(columns);
    // The record is checked only after every column is read; the reader's status then reports a
    // failed column read.
    if (Status read = columns.status(); !read) return std::move(read).take_error();
    return std::optional<AccountRecord>(std::move(account));
}

Result<std::int64_t> create_account(Database& db, std::string_view name, const PublicKey& public_key,
                                    std::int64_t now) {
    // Only the name, key and creation time are written; the position, inventory and times of login
    // and logout are left for later updates.
    return run_insert(db, "INSERT INTO accounts (name, pubkey, created) VALUES (?1, ?2, ?3)",
                      [&](Statement& statement) {
                          statement.bind_text(1, name);
                          statement.bind_blob(2, public_key);
                          statement.bind_integer(3, now);
                      });
}

Status set_last_login(Database& db, std::int64_t account, std::int64_t now) {
    return set_account_time(db, "UPDATE accounts SET last_login = ?2 WHERE id = ?1", account, now);
}

Status set_last_logout(Database& db, std::int64_t account, std::int64_t now) {
    return set_account_time(db, "UPDATE accounts SET last_logout = ?2 WHERE id = ?1", account, now);
}

// Each row binds its id as ?1 and its other values in the UPDATE's column order; the same
// statement serves every row.
Status save_players(Database& db, std::span<const AccountSaveRow> rows) {
    return run_batch(db,
                     "UPDATE accounts SET pos_x = ?2, pos_y = ?3, pos_z = ?4, yaw = ?5, inventory = ?6, "
                     "skills = ?7, offline_skill = ?8 WHERE id = ?1",
                     rows, [](Statement& statement, const AccountSaveRow& row) {
                         statement.bind_integer(1, row.id);
                         statement.bind_real(2, row.x);
                         statement.bind_real(3, row.y);
                         statement.bind_real(4, row.z);
                         statement.bind_real(5, row.yaw);
                         statement.bind_text(6, row.inventory);
                         statement.bind_text(7, row.skills);
                         statement.bind_optional_text(8, row.offline_skill);
                     });
}

// Only the two texts change; the position and offline skill keep their stored values.
Status save_player_items(Database& db, std::int64_t account, std::string_view inventory, std::string_view skills) {
    return run_statement(db, "UPDATE accounts SET inventory = ?2, skills = ?3 WHERE id = ?1",
                         [&](Statement& statement) {
                             statement.bind_integer(1, account);
                             statement.bind_text(2, inventory);
                             statement.bind_text(3, skills);
                         });
}

}  // namespace ilvo
