/*
 * Tests the smaller stores: chest inventories keyed by piece id, machine jobs per kiln, owner and
 * guest permission pairs, and resource node amounts with their update time. Each test saves
 * through the store's functions, loads the whole table back and compares. Saving an id already
 * present replaces its row, deleting a missing row succeeds, and a failing batch of resource nodes
 * is rolled back as a whole.
 */
#include "db/chests.h"
#include "db/machine_jobs.h"
#include "db/permissions.h"
#include "db/resource_nodes.h"
#include "db_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using Chests = test::DatabaseTest;
using MachineJobs = test::DatabaseTest;
using Permissions = test::DatabaseTest;
using ResourceNodes = test::DatabaseTest;

TEST_F(Chests, SaveReplacesTheStoreOfItsId) {
    ASSERT_TRUE(save_chest(db(), 12, "pedra 1 50 0\n").ok());
    ASSERT_TRUE(save_chest(db(), -12, "tijolo 4 60 0\n").ok());
    // Saving 12 again with an empty inventory replaces its row rather than deleting it; -12 is a
    // separate key and stays as it was.
    ASSERT_TRUE(save_chest(db(), 12, "").ok());
    Result<std::map<std::int64_t, std::string>> stores = load_chest_items(db());
    ASSERT_TRUE(stores.ok()) << stores.error();
    // The map is ordered by id, so -12 comes first.
    const std::map<std::int64_t, std::string> expected{{-12, "tijolo 4 60 0\n"}, {12, ""}};
    EXPECT_EQ(*stores, expected);
}

TEST_F(MachineJobs, SaveReplacesAndDeleteRemovesTheJob) {
    ASSERT_TRUE(save_machine_job(db(), MachineJob{7, "tijolo", 12.5f, 3, 61, 4}).ok());
    ASSERT_TRUE(save_machine_job(db(), MachineJob{8, "telha", 1.0f, 1, 50, 5}).ok());
    // Same piece 7, so this replaces the first job in every field.
    ASSERT_TRUE(save_machine_job(db(), MachineJob{7, "tijolo_fino", 0.25f, 9, 99, 6}).ok());
    ASSERT_TRUE(delete_machine_job(db(), 8).ok());
    ASSERT_TRUE(delete_machine_job(db(), 8).ok()) << "a kiln without a job is no error";

    Result<std::vector<MachineJob>> jobs = load_machine_jobs(db());
    ASSERT_TRUE(jobs.ok()) << jobs.error();
    ASSERT_EQ(jobs->size(), 1u);
    const MachineJob& job = (*jobs)[0];
    EXPECT_EQ(job.piece_id, 7);
    EXPECT_EQ(job.recipe, "tijolo_fino");
    EXPECT_EQ(job.remaining, 0.25f);
    EXPECT_EQ(job.qty, 9u);
    EXPECT_EQ(job.quality, 99);
    EXPECT_EQ(job.operator_account, 6);
}

TEST_F(Permissions, GrantingTwiceKeepsOneRowAndRevokingMissingPairSucceeds) {
    ASSERT_TRUE(set_permission(db(), 1, 2, true).ok());
    ASSERT_TRUE(set_permission(db(), 1, 2, true).ok());
    ASSERT_TRUE(set_permission(db(), 2, 1, true).ok());
    // Revoking a pair never granted succeeds and changes nothing; (2,1) is granted and then
    // revoked, leaving only (1,2).
    ASSERT_TRUE(set_permission(db(), 1, 3, false).ok());
    ASSERT_TRUE(set_permission(db(), 2, 1, false).ok());
    Result<std::vector<Permission>> pairs = load_permissions(db());
    ASSERT_TRUE(pairs.ok()) << pairs.error();
    ASSERT_EQ(pairs->size(), 1u);
    EXPECT_EQ((*pairs)[0].owner, 1);
    EXPECT_EQ((*pairs)[0].guest, 2);
}

TEST_F(ResourceNodes, SaveStampsEveryRowWithTheSameTime) {
    const NodeAmount first[] = {{0, 12.0f}, {5, 3.5f}};
    // The timestamp is passed once per save and stamped on each of its rows.
    ASSERT_TRUE(save_resource_nodes(db(), first, 1000).ok());
    const NodeAmount second[] = {{5, 4.25f}, {9, 0.0f}};
    // Node 5 is saved again and node 9 is new; node 0 is not in this batch and keeps its amount
    // and time 1000.
    ASSERT_TRUE(save_resource_nodes(db(), second, 2000).ok());

    Result<std::map<std::uint32_t, StoredNodeAmount>> nodes = load_resource_nodes(db());
    ASSERT_TRUE(nodes.ok()) << nodes.error();
    ASSERT_EQ(nodes->size(), 3u);
    EXPECT_EQ(nodes->at(0).amount, 12.0f);
    EXPECT_EQ(nodes->at(0).updated, 1000);
    EXPECT_EQ(nodes->at(5).amount, 4.25f);
    EXPECT_EQ(nodes->at(5).updated, 2000);
    EXPECT_EQ(nodes->at(9).updated, 2000);
}

TEST_F(ResourceNodes, SaveWritesNothingWhenTheSecondOfThreeFails) {
    const NodeAmount before[] = {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}};
    ASSERT_TRUE(save_resource_nodes(db(), before, 10).ok());
    // Refuses only the update of node 2, so any other node already rewritten by the batch must be
    // rolled back too.
    test::refuse_writes(db(), "resource_nodes", "UPDATE", "NEW.id = 2");
    const NodeAmount after[] = {{1, 9.0f}, {2, 9.0f}, {3, 9.0f}};
    const Status saved = save_resource_nodes(db(), after, 20);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "refused by test");
    EXPECT_FALSE(db().in_transaction());
    EXPECT_EQ(test::count_rows(db(), "resource_nodes WHERE amount = 1.0 AND updated = 10"), 3);
}

TEST_F(ResourceNodes, IdsThatShareTheirLowBitsKeepTheLastRow) {
    // 4294967303 is 2^32 + 7, so both rows load under node 7, and the later row overwrites the
    // earlier one in the map.
    test::execute(db(), "INSERT INTO resource_nodes VALUES (7, 1.0, 10), (4294967303, 2.0, 20)");
    Result<std::map<std::uint32_t, StoredNodeAmount>> nodes = load_resource_nodes(db());
    ASSERT_TRUE(nodes.ok()) << nodes.error();
    ASSERT_EQ(nodes->size(), 1u);
    EXPECT_EQ(nodes->at(7).amount, 2.0f);
    EXPECT_EQ(nodes->at(7).updated, 20);
}

}  // namespace
}  // namespace ilvo
