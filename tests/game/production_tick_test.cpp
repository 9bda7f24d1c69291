// Stepping every kiln of the world: which kilns run, in what order their
// events come, what is written at once, and the awards of finished batches.

#include "game/production_tick.h"
#include "../support/kiln_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One frame of a 60-per-second step.
constexpr float TICK = 1.0f / 60.0f;

class KilnTick : public test::KilnWorld {
protected:
    // Puts 3 argila and 1 carvao, both of one quality, into the first two input slots. These are
    // the inputs the tijolo_forno_pedra recipe waits for in the tests below.
    void fill_for_bricks(std::uint32_t id, std::uint8_t quality = 50) {
        machine(id).input[0] = ItemStack{item("argila"), 3, 0, quality};
        machine(id).input[1] = ItemStack{item("carvao"), 1, 0, quality};
    }
};

TEST_F(KilnTick, OnlyKilnsOnPlotsHeldByTheirOwnerRun) {
    const struct {
        const char* name;
        PlotSlot holder;
        bool runs;
    } cases[] = {
        {"the owner", PlotSlot::player(test::KILN_OWNER), true},
        {"a bot", PlotSlot::for_bot(test::KILN_OWNER), false},
        {"nobody", PlotSlot{}, false},
        {"another player", PlotSlot::player(test::GUEST), false},
    };
    for (const auto& c : cases) {
        // Only the holder of the kiln owner's plot changes between cases. The jobs are reassigned
        // each pass, so every case starts from 5 seconds.
        world().plot_slots[test::OWNER_PLOT] = c.holder;
        machine(kiln_).job = KilnJob{test::KILN_OWNER, 5.0f, 2, recipe("tijolo_forno_pedra"), 50};
        machine(away_).job = KilnJob{test::ABSENT_OWNER, 5.0f, 2, recipe("carvao"), 50};
        tick_production(world(), 1.0f);
        EXPECT_EQ(machine(kiln_).job->remaining, c.runs ? 4.0f : 5.0f) << c.name;
        // The away_ kiln never runs here, because no slot is held by its owner.
        EXPECT_EQ(machine(away_).job->remaining, 5.0f) << c.name << ": its owner is away";
    }
}

TEST_F(KilnTick, StartedJobIsWrittenAtOnce) {
    fill_for_bricks(kiln_);
    const ProductionReport report = tick_production(world(), TICK);
    EXPECT_THAT(report.changed, ElementsAre(kiln_));
    EXPECT_THAT(report.awards, IsEmpty());

    const std::vector<MachineJob> jobs = stored_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].recipe, "tijolo_forno_pedra");
    // The start tick is not counted down: the next test reads 30 in memory after 10 more seconds.
    EXPECT_EQ(jobs[0].remaining, 40.0f);
    // Nobody has filled the kiln since the start: the owner, factor 0.
    // round((60 - 50) x 0.1 + 50 x 0.85) = 44
    EXPECT_EQ(jobs[0].operator_account, test::KILN_OWNER);
    EXPECT_EQ(jobs[0].quality, 44);

    // Dropping the world in memory makes reload read only what was written.
    world_.reset();
    const World loaded = reload();
    // Taking the inputs was written along with the job.
    EXPECT_EQ(loaded.production.machines.at(kiln_).input, new_machine_state(4).input) << "the inputs were consumed";
    EXPECT_TRUE(loaded.production.machines.at(kiln_).job);
}

TEST_F(KilnTick, CountdownIsNotWritten) {
    fill_for_bricks(kiln_);
    tick_production(world(), TICK);
    const ProductionReport report = tick_production(world(), 10.0f);
    EXPECT_THAT(report.changed, IsEmpty());
    EXPECT_EQ(machine(kiln_).job->remaining, 30.0f);
    // The countdown lives only in memory, so the stored job still reads 40.
    EXPECT_EQ(stored_jobs().at(0).remaining, 40.0f);
}

TEST_F(KilnTick, FinishedBatchAwardsItsOperatorEvenWhenOffline) {
    // GUEST filled the kiln and left; the batch is GUEST's all the same.
    machine(kiln_).job = KilnJob{test::GUEST, 0.01f, 2, recipe("tijolo_forno_pedra"), 61};
    // 0.01 seconds left is less than one tick, so the batch finishes on this step.
    const ProductionReport report = tick_production(world(), TICK);
    EXPECT_THAT(report.awards, ElementsAre(BatchDone{test::GUEST, SkillId::olaria, 6.0f,
                                                     "Fornada pronta: 2 Tijolo queimado (qualidade 61)"}));
    EXPECT_THAT(report.changed, ElementsAre(kiln_));
    // The batch takes its count and quality from the job, 2 at quality 61.
    const ItemStack batch{item("tijolo_queimado"), 2, 0, 61};
    EXPECT_EQ(machine(kiln_).output[0], batch);
    // The stored job is removed once the batch is done.
    EXPECT_THAT(stored_jobs(), IsEmpty());

    world_.reset();
    EXPECT_EQ(reload().production.machines.at(kiln_).output[0], batch);
}

TEST_F(KilnTick, KilnsStepInPlotOrderAndWaitingIsReportedOnce) {
    // With plot 2 held by its owner, away_ runs too and comes first in the report.
    world().plot_slots[2] = PlotSlot::player(test::ABSENT_OWNER);
    // Only 1 of the 3 argila is there, so the status lists the 2 still missing and the carvao.
    machine(kiln_).input[0] = ItemStack{item("argila"), 1, 0, 50};
    const ProductionReport first = tick_production(world(), TICK);
    EXPECT_THAT(first.changed, ElementsAre(away_, kiln_));
    EXPECT_EQ(machine(kiln_).status, "Esperando: 2 Argila, 1 Carvão");
    EXPECT_EQ(machine(away_).status, "Esperando: 3 Madeira");

    const ProductionReport second = tick_production(world(), TICK);
    // The waiting status is the same as before, so neither kiln is reported again.
    EXPECT_THAT(second.changed, IsEmpty());
}

}  // namespace
}  // namespace ilvo
