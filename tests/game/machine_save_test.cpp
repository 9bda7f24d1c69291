// Writing kilns: both stores and the job in one transaction, a failed kiln
// written again at the next save of all kilns, and what that save skips.

#include "game/machine_save.h"
#include "../support/kiln_world.h"
#include "../support/world_files.h"
#include "db/chests.h"
#include "db/machine_jobs.h"
#include "items/inventory_text.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MachineSave : public test::KilnWorld {
protected:
    // A batch just started: inputs consumed, the job running.
    void start_batch(std::uint32_t id) {
        MachineState& state = machine(id);
        state.input[0] = ItemStack{item("argila"), 1, 0, 40};
        state.output[1] = ItemStack{item("tijolo_queimado"), 4, 0, 70};
        state.job = KilnJob{42, 40.0f, 2, recipe("tijolo_forno_pedra"), 61};
        state.machine_operator = MachineOperator{42, {0.1f, 0.2f, 0.3f, 0.4f}};
        state.status = "";
    }
};

TEST_F(MachineSave, StoresAndJobComeBackAfterARestart) {
    start_batch(kiln_);
    {
        ConsoleCapture capture;
        save_machine(world(), kiln_);
        EXPECT_THAT(capture.lines(), IsEmpty());
    }
    MachineState expected = machine(kiln_);
    world_.reset();

    World loaded = reload();
    expected.machine_operator.reset();  // who last filled the kiln is not stored
    EXPECT_EQ(loaded.production.machines.at(kiln_), expected);
}

TEST_F(MachineSave, RowsAsStored) {
    start_batch(kiln_);
    save_machine(world(), kiln_);
    const StoredStores stores = stored_stores();
    const auto id = static_cast<std::int64_t>(kiln_);
    EXPECT_EQ(stores.at(id), encode_inventory_text(machine(kiln_).input, world().item_table));
    EXPECT_EQ(stores.at(-id), encode_inventory_text(machine(kiln_).output, world().item_table));
    const std::vector<MachineJob> jobs = stored_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].piece_id, id);
    EXPECT_EQ(jobs[0].recipe, "tijolo_forno_pedra");
    EXPECT_EQ(jobs[0].remaining, 40.0f);
    EXPECT_EQ(jobs[0].qty, 2u);
    EXPECT_EQ(jobs[0].quality, 61);
    EXPECT_EQ(jobs[0].operator_account, 42);

    // The batch done: the job row goes.
    machine(kiln_).job.reset();
    save_machine(world(), kiln_);
    EXPECT_THAT(stored_jobs(), IsEmpty());
}

TEST_F(MachineSave, JobOfARecipeOutsideTheCatalogueIsStoredWithoutRecipe) {
    machine(kiln_).job = KilnJob{42, 1.0f, 1, 999, 50};
    save_machine(world(), kiln_);
    const std::vector<MachineJob> jobs = stored_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].recipe, "");
}

TEST_F(MachineSave, UnknownIdWritesNothing) {
    ConsoleCapture capture;
    save_machine(world(), 12345);
    EXPECT_THAT(capture.lines(), IsEmpty());
    EXPECT_THAT(stored_stores(), IsEmpty());
}

// Written one row at a time, a kiln whose job row failed would keep its
// consumed inputs out of the database with no job to give them back: the
// batch's materials lost at the next restart. Written together, the old rows
// stand until the whole kiln is written.
TEST_F(MachineSave, FailedJobRowLeavesTheStoresAsTheyWere) {
    machine(kiln_).input[0] = ItemStack{item("argila"), 4, 0, 40};
    save_machine(world(), kiln_);
    const StoredStores before = stored_stores();

    test::refuse_writes(world().db, "machine_jobs", "INSERT", "1");
    start_batch(kiln_);
    ConsoleCapture capture;
    save_machine(world(), kiln_);
    EXPECT_THAT(capture.texts(Stream::err), ElementsAre(fmt::format("[db] save machine {}: refused by test", kiln_)));
    EXPECT_EQ(stored_stores(), before);
    EXPECT_THAT(stored_jobs(), IsEmpty());
    EXPECT_TRUE(machine(kiln_).save_pending);

    test::allow_writes(world().db, "machine_jobs");
    save_all_machines(world());
    EXPECT_FALSE(machine(kiln_).save_pending);
    EXPECT_EQ(stored_jobs().size(), 1u);
    EXPECT_EQ(stored_stores().at(kiln_), encode_inventory_text(machine(kiln_).input, world().item_table));
}

// A kiln that has just delivered its batch has no job, so the save of all
// kilns would pass it by: if its write failed, the old job row would stay and
// the batch would run a second time after a restart.
TEST_F(MachineSave, KilnWithoutJobWhoseWriteFailedIsWrittenAtTheNextSaveOfAll) {
    start_batch(kiln_);
    save_machine(world(), kiln_);
    machine(kiln_).job.reset();
    machine(kiln_).output[2] = ItemStack{item("tijolo_queimado"), 2, 0, 61};

    test::refuse_writes(world().db, "chest_items", "INSERT", "NEW.piece_id < 0");
    {
        ConsoleCapture capture;
        save_machine(world(), kiln_);
        EXPECT_EQ(capture.texts(Stream::err).size(), 1u);
    }
    EXPECT_EQ(stored_jobs().size(), 1u) << "the job row stands with the stores it belongs to";
    test::allow_writes(world().db, "chest_items");

    save_all_machines(world());
    EXPECT_THAT(stored_jobs(), IsEmpty());
    EXPECT_EQ(stored_stores().at(-static_cast<std::int64_t>(kiln_)),
              encode_inventory_text(machine(kiln_).output, world().item_table));
    world_.reset();
    EXPECT_EQ(reload().production.machines.at(kiln_).job, std::nullopt);
}

TEST_F(MachineSave, SaveOfAllWritesKilnsWithAJobOnly) {
    start_batch(kiln_);
    machine(away_).input[0] = ItemStack{item("madeira"), 3, 0, 50};
    save_all_machines(world());
    const StoredStores stores = stored_stores();
    EXPECT_EQ(stores.count(kiln_), 1u);
    EXPECT_EQ(stores.count(away_), 0u);
    EXPECT_EQ(stored_jobs().size(), 1u);
}

// The kilns share one transaction: a kiln whose write fails must not take
// the others' writes with it.
TEST_F(MachineSave, AKilnThatFailsInTheSaveOfAllLeavesTheOthersWritten) {
    start_batch(kiln_);
    start_batch(away_);
    test::refuse_writes(world().db, "machine_jobs", "INSERT", fmt::format("NEW.piece_id = {}", away_));
    ConsoleCapture capture;
    save_all_machines(world());
    EXPECT_THAT(capture.texts(Stream::err), ElementsAre(fmt::format("[db] save machine {}: refused by test", away_)));
    EXPECT_TRUE(machine(away_).save_pending);
    EXPECT_FALSE(machine(kiln_).save_pending);
    EXPECT_EQ(stored_jobs().size(), 1u);
    EXPECT_EQ(stored_stores().count(kiln_), 1u);
}

}  // namespace
}  // namespace ilvo
