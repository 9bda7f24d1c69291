/*
 * Tests the account store on a database fixture: creating an account and finding it by name,
 * stamping login and logout times, saving players in batches and saving only items. Several tests
 * insert rows with raw SQL to build stored shapes the API itself does not write, such as keys of
 * the wrong length, partial positions and keys stored as text, and then check how find_account
 * reads them back. must_find and key_of build and read records for the other tests.
 */
#include "db/accounts.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

namespace ilvo {
namespace {

using Accounts = test::DatabaseTest;

// Records a test failure instead of aborting when the lookup fails or finds nothing, and then
// returns a default record. The caller's later checks fail in a visible way rather than reading
// from an empty optional.
AccountRecord must_find(Database& db, std::string_view name) {
    Result<std::optional<AccountRecord>> found = find_account(db, name);
    EXPECT_TRUE(found.ok()) << found.error();
    EXPECT_TRUE(found.ok() && found->has_value()) << name;
    return found.ok() && found->has_value() ? **found : AccountRecord{};
}

// Byte i is first + i, wrapping past 255 through the cast, so key_of(1) starts 1, 2, 3 and differs
// from key_of(2).
PublicKey key_of(std::uint8_t first) {
    PublicKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(first + i);
    return key;
}

// A new account has no position, empty inventory and skills, no offline skill and no logout time.
TEST_F(Accounts, CreatedAccountIsFoundWithItsKeyAndNoState) {
    Result<std::int64_t> id = create_account(db(), "Bia", key_of(1), 1700000000);
    ASSERT_TRUE(id.ok()) << id.error();
    const AccountRecord bia = must_find(db(), "Bia");
    EXPECT_EQ(bia.id, *id);
    EXPECT_EQ(bia.name, "Bia");
    EXPECT_EQ(bia.public_key, key_of(1));
    EXPECT_FALSE(bia.position.has_value());
    EXPECT_EQ(bia.inventory, "");
    EXPECT_EQ(bia.skills, "");
    EXPECT_FALSE(bia.offline_skill.has_value());
    EXPECT_FALSE(bia.last_logout.has_value());
    EXPECT_EQ(test::query_integer(db(), "SELECT created FROM accounts"), 1700000000);
    // The key must be stored as a blob; a text key makes the lookup fail, as
    // KeyStoredAsTextFailsTheLookup shows.
    EXPECT_EQ(test::query_text(db(), "SELECT typeof(pubkey) FROM accounts"), "blob");
}

// The match ignores ASCII case only: a prefix, a trailing blank or an underscore in place of
// nothing all miss, so names are neither trimmed nor matched by prefix.
TEST_F(Accounts, NameLookupIgnoresAsciiCaseAndReturnsStoredCase) {
    ASSERT_TRUE(create_account(db(), "JoaoSilva", key_of(1), 1).ok());
    for (const char* asked : {"JoaoSilva", "JOAOSILVA", "joaosilva", "jOaOsIlVa"}) {
        EXPECT_EQ(must_find(db(), asked).name, "JoaoSilva") << asked;
    }
    for (const char* other : {"JoaoSilv", "JoaoSilva ", "Joao_Silva"}) {
        Result<std::optional<AccountRecord>> found = find_account(db(), other);
        ASSERT_TRUE(found.ok()) << found.error();
        EXPECT_FALSE(found->has_value()) << other;
    }
}

// Names are compared by full Unicode lower case without folding accents, so ÉLAN finds Élan but
// Elan finds nothing.
TEST_F(Accounts, NameLookupFollowsTheFullUnicodeLowerCase) {
    ASSERT_TRUE(create_account(db(), "Élan", key_of(1), 1).ok());
    ASSERT_TRUE(create_account(db(), "ΟΔΥΣΣΕΥΣ", key_of(2), 1).ok());
    ASSERT_TRUE(create_account(db(), "Kai", key_of(3), 1).ok());
    struct Case {
        const char* asked;
        const char* stored;
    };
    const Case cases[] = {
        {"élan", "Élan"},
        {"ÉLAN", "Élan"},
        {"οδυσσευς", "ΟΔΥΣΣΕΥΣ"},  // the final sigma
        {"\u212Aai", "Kai"},       // the Kelvin sign lower-cases to an ASCII k
    };
    for (const Case& c : cases) EXPECT_EQ(must_find(db(), c.asked).name, c.stored) << c.asked;
    Result<std::optional<AccountRecord>> other = find_account(db(), "Elan");
    ASSERT_TRUE(other.ok()) << other.error();
    EXPECT_FALSE(other->has_value());
}

// Only a blob of exactly 32 bytes is kept as the key; a blob of 31 or 33 bytes, or an empty one,
// reads as an all-zero key instead of failing the lookup.
TEST_F(Accounts, StoredKeyOfAnotherLengthReadsAsZeros) {
    struct Case {
        const char* name;
        const char* key_sql;
        bool kept;
    };
    const Case cases[] = {
        {"exactly 32 bytes", "randomblob(32)", true},
        {"31 bytes", "randomblob(31)", false},
        {"33 bytes", "randomblob(33)", false},
        {"empty", "x''", false},
    };
    for (const Case& c : cases) {
        // The table is emptied for each case so that the name k is unique.
        test::execute(db(), "DELETE FROM accounts");
        const std::string insert =
            std::string("INSERT INTO accounts (name, pubkey, created) VALUES ('k', ") + c.key_sql + ", 0)";
        test::execute(db(), insert.c_str());
        const AccountRecord account = must_find(db(), "k");
        const bool all_zero = account.public_key == PublicKey{};
        EXPECT_EQ(all_zero, !c.kept) << c.name;
    }
}

// A position exists only when x, feet height and z are all stored; a missing yaw alone reads as 0.
TEST_F(Accounts, PositionNeedsAllThreeCoordinates) {
    struct Case {
        const char* name;
        const char* values;  // pos_x, pos_y, pos_z, yaw
        std::optional<StoredPosition> expected;
    };
    const Case cases[] = {
        {"all stored", "1.5, 2.0, -3.25, 0.5", StoredPosition{1.5f, 2.0f, -3.25f, 0.5f}},
        {"yaw missing reads 0", "1.5, 2.0, -3.25, NULL", StoredPosition{1.5f, 2.0f, -3.25f, 0.0f}},
        {"feet height missing", "1.5, NULL, -3.25, 0.5", std::nullopt},
        {"x missing", "NULL, 2.0, -3.25, 0.5", std::nullopt},
        {"z missing", "1.5, 2.0, NULL, 0.5", std::nullopt},
        {"nothing stored", "NULL, NULL, NULL, NULL", std::nullopt},
    };
    for (const Case& c : cases) {
        test::execute(db(), "DELETE FROM accounts");
        // The empty key blob does not matter here: as shown above, it reads as zeros.
        const std::string insert =
            std::string(
                "INSERT INTO accounts (name, pubkey, created, pos_x, pos_y, pos_z, yaw) VALUES ('p', x'', 0, ") +
            c.values + ")";
        test::execute(db(), insert.c_str());
        const AccountRecord account = must_find(db(), "p");
        ASSERT_EQ(account.position.has_value(), c.expected.has_value()) << c.name;
        if (!c.expected) continue;
        EXPECT_EQ(account.position->x, c.expected->x) << c.name;
        EXPECT_EQ(account.position->feet_y, c.expected->feet_y) << c.name;
        EXPECT_EQ(account.position->z, c.expected->z) << c.name;
        EXPECT_EQ(account.position->yaw, c.expected->yaw) << c.name;
    }
}

// The login time is checked through the column directly, and the logout time through the record.
TEST_F(Accounts, LoginAndLogoutTimesAreStamped) {
    const std::int64_t id = *create_account(db(), "t", key_of(0), 5);
    ASSERT_TRUE(set_last_login(db(), id, 1000).ok());
    ASSERT_TRUE(set_last_logout(db(), id, 2000).ok());
    EXPECT_EQ(test::query_integer(db(), "SELECT last_login FROM accounts"), 1000);
    EXPECT_EQ(must_find(db(), "t").last_logout, 2000);
}

// Each row names its account by id, and its fields are inventory, skills, offline skill, id, then
// x, feet height, z and yaw. An absent offline skill must be stored as SQL NULL, not as empty
// text.
TEST_F(Accounts, SavePlayersWritesEveryField) {
    const std::int64_t ana = *create_account(db(), "ana", key_of(1), 1);
    const std::int64_t rui = *create_account(db(), "rui", key_of(2), 1);
    const AccountSaveRow rows[] = {
        {"pedra 3 50 0\n", "checked 100\n", "olaria", ana, 10.0f, 1.25f, -20.0f, 3.0f},
        {"", "checked 0\n", std::nullopt, rui, -5.0f, 0.0f, 7.5f, -1.0f},
    };
    ASSERT_TRUE(save_players(db(), rows).ok());

    const AccountRecord saved_ana = must_find(db(), "ana");
    ASSERT_TRUE(saved_ana.position.has_value());
    EXPECT_EQ(saved_ana.position->x, 10.0f);
    EXPECT_EQ(saved_ana.position->feet_y, 1.25f);
    EXPECT_EQ(saved_ana.position->z, -20.0f);
    EXPECT_EQ(saved_ana.position->yaw, 3.0f);
    EXPECT_EQ(saved_ana.inventory, "pedra 3 50 0\n");
    EXPECT_EQ(saved_ana.skills, "checked 100\n");
    EXPECT_EQ(saved_ana.offline_skill, "olaria");

    const AccountRecord saved_rui = must_find(db(), "rui");
    EXPECT_FALSE(saved_rui.offline_skill.has_value());
    EXPECT_EQ(test::query_text(db(), "SELECT typeof(offline_skill) FROM accounts WHERE name = 'rui'"), "null");
}

// A trigger refuses the update of the middle row. The call must fail with the trigger's message
// and leave no transaction open, and none of the three rows may be written, so the first row's
// update is undone.
TEST_F(Accounts, SavePlayersWritesNothingWhenTheSecondOfThreeFails) {
    std::int64_t ids[3];
    for (int i = 0; i < 3; ++i) ids[i] = *create_account(db(), "p" + std::to_string(i), key_of(i), 1);
    test::refuse_writes(db(), "accounts", "UPDATE", "NEW.id = " + std::to_string(ids[1]));
    const AccountSaveRow rows[] = {
        {"a", "", std::nullopt, ids[0], 1.0f, 1.0f, 1.0f, 0.0f},
        {"b", "", std::nullopt, ids[1], 2.0f, 2.0f, 2.0f, 0.0f},
        {"c", "", std::nullopt, ids[2], 3.0f, 3.0f, 3.0f, 0.0f},
    };
    const Status saved = save_players(db(), rows);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "refused by test");
    EXPECT_FALSE(db().in_transaction());
    // An empty inventory and a NULL pos_x are what a new account holds, so a count of 0 means no
    // row was written.
    EXPECT_EQ(test::count_rows(db(), "accounts WHERE inventory != '' OR pos_x IS NOT NULL"), 0);

    // The connection and its cached statement serve the next save.
    test::execute(db(), "DROP TRIGGER refuse_accounts");
    ASSERT_TRUE(save_players(db(), rows).ok());
    EXPECT_EQ(test::count_rows(db(), "accounts WHERE pos_x IS NOT NULL"), 3);
}

// Only the inventory and skills change; the offline skill and position saved earlier stay, and the
// other account is untouched.
TEST_F(Accounts, SavePlayerItemsWritesTheInventoryAndSkillsOnly) {
    const std::int64_t ana = *create_account(db(), "ana", key_of(1), 1);
    const std::int64_t rui = *create_account(db(), "rui", key_of(2), 1);
    const AccountSaveRow row{"pedra 3 50 0\n", "checked 100\n", "olaria", ana, 10.0f, 1.25f, -20.0f, 3.0f};
    ASSERT_TRUE(save_players(db(), std::span(&row, 1)).ok());

    ASSERT_TRUE(save_player_items(db(), ana, "argila 7 40 0\n", "checked 200\n").ok());
    const AccountRecord saved = must_find(db(), "ana");
    EXPECT_EQ(saved.inventory, "argila 7 40 0\n");
    EXPECT_EQ(saved.skills, "checked 200\n");
    EXPECT_EQ(saved.offline_skill, "olaria");
    ASSERT_TRUE(saved.position.has_value());
    EXPECT_EQ(saved.position->x, 10.0f);
    EXPECT_EQ(must_find(db(), "rui").inventory, "");
    EXPECT_EQ(rui, must_find(db(), "rui").id);
}

// Every value must come back with the same bits: denormals, the float extremes, both infinities
// and the float just above 1.0. Bits are compared so that values which compare equal but differ in
// bits are told apart.
TEST_F(Accounts, FloatsComeBackBitForBit) {
    const std::int64_t id = *create_account(db(), "f", key_of(0), 1);
    const float values[] = {
        0.1f,
        -123.456f,
        1.0f / 3.0f,
        16777217.0f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::bit_cast<float>(0x3f800001u),
    };
    for (const float value : values) {
        // One value fills all four coordinates, as itself, negated and halved, so every column
        // carries its own value.
        const AccountSaveRow row{"", "", std::nullopt, id, value, -value, value * 0.5f, value};
        ASSERT_TRUE(save_players(db(), std::span(&row, 1)).ok());
        const AccountRecord account = must_find(db(), "f");
        ASSERT_TRUE(account.position.has_value()) << value;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(account.position->x), std::bit_cast<std::uint32_t>(value)) << value;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(account.position->feet_y), std::bit_cast<std::uint32_t>(-value))
            << value;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(account.position->z), std::bit_cast<std::uint32_t>(value * 0.5f))
            << value;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(account.position->yaw), std::bit_cast<std::uint32_t>(value)) << value;
    }
}

// SQLite keeps an integral REAL as an integer, which has no sign of zero, and
// stores NaN as NULL.
TEST_F(Accounts, NegativeZeroReadsAsZeroAndNanAsMissing) {
    const std::int64_t id = *create_account(db(), "z", key_of(0), 1);
    const AccountSaveRow zero{"", "", std::nullopt, id, -0.0f, 1.0f, 1.0f, -0.0f};
    ASSERT_TRUE(save_players(db(), std::span(&zero, 1)).ok());
    const AccountRecord account = must_find(db(), "z");
    ASSERT_TRUE(account.position.has_value());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(account.position->x), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(account.position->yaw), 0u);

    const AccountSaveRow nan{"", "", std::nullopt, id, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 0.0f};
    ASSERT_TRUE(save_players(db(), std::span(&nan, 1)).ok());
    EXPECT_FALSE(must_find(db(), "z").position.has_value());
}

// A text key fails the whole lookup with an error naming the column and its index, whereas a blob
// of the wrong length only reads as zeros.
TEST_F(Accounts, KeyStoredAsTextFailsTheLookup) {
    test::execute(db(), "INSERT INTO accounts (name, pubkey, created) VALUES ('t', 'not a key', 0)");
    Result<std::optional<AccountRecord>> found = find_account(db(), "t");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), "column pubkey (index 2) holds TEXT where BLOB is expected");
}

}  // namespace
}  // namespace ilvo
