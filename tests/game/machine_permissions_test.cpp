// Granting and revoking machine permission: the set and the table move
// together, and a failed write changes neither.

#include "game/machine_permissions.h"
#include "../support/kiln_world.h"
#include "../support/world_files.h"
#include "db/permissions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// `stored` reads the permissions table back from the database. Each test can then check the table
// separately from the in-memory set in `world().production.permissions`.
class MachinePermission : public test::KilnWorld {
protected:
    std::vector<std::pair<std::int64_t, std::int64_t>> stored() {
        // A failed load is recorded as a test failure, and an empty list is still returned, so
        // callers go on to compare.
        Result<std::vector<Permission>> rows = load_permissions(world().db);
        EXPECT_TRUE(rows.ok());
        std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
        if (rows) {
            // Pairs are `(owner, guest)` in the order the rows load.
            for (const Permission& row : *rows) pairs.emplace_back(row.owner, row.guest);
        }
        return pairs;
    }
};

// `toggle_machine_permission` returns true when it adds a pair and false when it removes one. The
// set and the table must agree after each call.
TEST_F(MachinePermission, TogglingTwiceGrantsThenRevokes) {
    Result<bool> granted = toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::GUEST);
    ASSERT_TRUE(granted.ok()) << granted.error();
    EXPECT_TRUE(*granted);
    EXPECT_THAT(world().production.permissions, ElementsAre(Pair(test::KILN_OWNER, test::GUEST)));
    EXPECT_THAT(stored(), ElementsAre(Pair(test::KILN_OWNER, test::GUEST)));

    Result<bool> revoked = toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::GUEST);
    ASSERT_TRUE(revoked.ok()) << revoked.error();
    EXPECT_FALSE(*revoked);
    EXPECT_THAT(world().production.permissions, IsEmpty());
    EXPECT_THAT(stored(), IsEmpty());
}

TEST_F(MachinePermission, PairsAreDirected) {
    ASSERT_TRUE(toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::GUEST).ok());
    // The reverse direction is not the same pair, so it is granted as a second entry, not a revoke
    // of the first.
    Result<bool> other_way = toggle_machine_permission(world(), Actor{test::GUEST}, test::KILN_OWNER);
    ASSERT_TRUE(other_way.ok());
    EXPECT_TRUE(*other_way) << "the guest granting the owner is a pair of its own";
    EXPECT_EQ(world().production.permissions.size(), 2u);
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(MachinePermission, OwnMachinesNeedNoPermission) {
    // Granting yourself is refused outright, and nothing reaches the set or the table.
    Result<bool> self = toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::KILN_OWNER);
    ASSERT_FALSE(self.ok());
    EXPECT_EQ(self.error(), "Você sempre pode usar as suas máquinas");
    EXPECT_THAT(world().production.permissions, IsEmpty());
    EXPECT_THAT(stored(), IsEmpty());
}

TEST_F(MachinePermission, FailedWriteChangesNothing) {
    // Inserts into the permissions table are refused, so the grant must fail with the database's
    // message and leave the set empty.
    test::refuse_writes(world().db, "permissions", "INSERT", "1");
    Result<bool> grant = toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::GUEST);
    ASSERT_FALSE(grant.ok());
    EXPECT_EQ(grant.error(), "Erro ao salvar: refused by test");
    EXPECT_THAT(world().production.permissions, IsEmpty());
    // Writes must be allowed again before the next grant, or it would be refused as well.
    test::allow_writes(world().db, "permissions");

    ASSERT_TRUE(toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::GUEST).ok());
    // With the pair stored, a refused delete must keep it both in memory and in the table.
    test::refuse_writes(world().db, "permissions", "DELETE", "1");
    Result<bool> revoke = toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::GUEST);
    ASSERT_FALSE(revoke.ok());
    EXPECT_EQ(revoke.error(), "Erro ao salvar: refused by test");
    EXPECT_THAT(world().production.permissions, ElementsAre(Pair(test::KILN_OWNER, test::GUEST)));
    EXPECT_THAT(stored(), ElementsAre(Pair(test::KILN_OWNER, test::GUEST)));
}

TEST_F(MachinePermission, GrantedPermissionComesBackAfterARestart) {
    ASSERT_TRUE(toggle_machine_permission(world(), Actor{test::KILN_OWNER}, test::GUEST).ok());
    // Dropping the world and reloading it rebuilds everything from the database, so the pair can
    // only come back from the stored row.
    world_.reset();
    EXPECT_THAT(reload().production.permissions, ElementsAre(Pair(test::KILN_OWNER, test::GUEST)));
}

}  // namespace
}  // namespace ilvo
