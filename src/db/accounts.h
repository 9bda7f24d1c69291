#pragma once
// The `accounts` table: finding and creating an account at login, its login
// and logout times, and the batch save of every player's state.

#include "common/result.h"
#include "db/database.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ilvo {

using PublicKey = std::array<std::uint8_t, 32>;

// Where the player stood at the last save.
struct StoredPosition {
    float x = 0.0f;
    float feet_y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;  // radians
};

struct AccountRecord {
    std::int64_t id = 0;
    std::string name;  // in its stored letter case
    // All zeros, which no login key matches, unless the stored key is exactly 32 bytes.
    PublicKey public_key{};
    // Present only when x, feet height and z are all stored.
    std::optional<StoredPosition> position;
    std::string inventory;  // stored inventory text
    std::string skills;     // stored skills text
    std::optional<std::string> offline_skill;
    std::optional<std::int64_t> last_logout;
};

// The values a save writes back into one account.
struct AccountSaveRow {
    std::string inventory;
    std::string skills;
    std::optional<std::string> offline_skill;
    std::int64_t id = 0;
    float x = 0.0f;
    float y = 0.0f;  // feet height
    float z = 0.0f;
    float yaw = 0.0f;
};

// Names match in the full Unicode lower case ("ÉLAN" finds "élan"); none when
// no account has the name.
Result<std::optional<AccountRecord>> find_account(Database& db, std::string_view name);
// Fails when the name is taken, whatever its letter case; the file's
// triggers give the account its name key.
Result<std::int64_t> create_account(Database& db, std::string_view name, const PublicKey& public_key, std::int64_t now);
Status set_last_login(Database& db, std::int64_t account, std::int64_t now);
Status set_last_logout(Database& db, std::int64_t account, std::int64_t now);
// All rows or none.
Status save_players(Database& db, std::span<const AccountSaveRow> rows);
// The stored inventory and skills texts of one account, as a rule that moves
// items writes them together with its own rows.
Status save_player_items(Database& db, std::int64_t account, std::string_view inventory, std::string_view skills);

}  // namespace ilvo
