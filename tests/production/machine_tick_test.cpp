// One kiln's step: the countdown, landing a batch or waiting for room, which
// recipe starts, the quality of a batch and what a kiln waits for.

#include "production/machine_tick.h"
#include "../support/catalog_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Indexes into items(), in the order of its table.
constexpr std::uint16_t ARGILA = 0;
constexpr std::uint16_t CARVAO = 1;
constexpr std::uint16_t TIJOLO = 2;
constexpr std::uint16_t PA = 3;
constexpr std::uint16_t MADEIRA = 4;
constexpr std::uint16_t PICARETA = 5;  // durability high enough to saturate the uses

// Indexes into recipes(). Index 0 is the hand recipe, which has no station.
constexpr std::uint16_t BRICKS = 1;     // argila 3, carvao 1 -> 2 tijolo
constexpr std::uint16_t SHOVELS = 2;    // madeira 2 -> 2 pa
constexpr std::uint16_t ELSEWHERE = 3;  // a recipe of another kiln
constexpr std::uint16_t PICKS = 4;      // carvao 5 -> 1 picareta

// OWNER is the kiln's owner as given in the context; FILLER is a different account, used for
// whoever filled the kiln or runs the job.
constexpr std::int64_t OWNER = 42;
constexpr std::int64_t FILLER = 7;

ItemTable items() {
    ItemTable table;
    // The third field acts as the stack limit: 49 plus a batch of 2 has no room, while 48 plus 2
    // fits. The fourth is a tool's durability, which the tool tests turn into uses; it is 0 for
    // the other items.
    table.items = {{"argila", "Argila", 50, 0}, {"carvao", "Carvão", 50, 0},   {"tijolo", "Tijolo", 50, 0},
                   {"pa", "Pá", 1, 60},         {"madeira", "Madeira", 50, 0}, {"picareta", "Picareta", 1, 50000}};
    for (std::size_t i = 0; i < table.items.size(); ++i) {
        table.by_id.emplace(table.items[i].id, static_cast<std::uint16_t>(i));
    }
    return table;
}

// Every recipe built here gets 6 as its fifth field, the amount BatchDone reports for a finished
// batch.
RecipeDef recipe(const char* id, const char* station, SkillId skill, float seconds, std::vector<ItemCount> inputs,
                 std::uint16_t output, std::uint32_t qty) {
    return RecipeDef{id, id, skill, seconds, 6.0f, std::nullopt, std::string(station), std::move(inputs), output, qty};
}

RecipeTable recipes() {
    // Only tijolo, pa and picareta are made in forno; a_mao has no station and outro belongs to
    // forno_grande.
    return test::recipes_of({
        RecipeDef{"a_mao", "À mão", SkillId::coleta, 1.0f, 1.0f, std::nullopt, std::nullopt, {{ARGILA, 1}}, TIJOLO, 1},
        recipe("tijolo", "forno", SkillId::olaria, 40.0f, {{ARGILA, 3}, {CARVAO, 1}}, TIJOLO, 2),
        recipe("pa", "forno", SkillId::carpintaria, 10.0f, {{MADEIRA, 2}}, PA, 2),
        recipe("outro", "forno_grande", SkillId::olaria, 5.0f, {{ARGILA, 1}}, TIJOLO, 1),
        recipe("picareta", "forno", SkillId::carpintaria, 10.0f, {{CARVAO, 5}}, PICARETA, 1),
    });
}

// ItemStack stores uses before quality, the reverse of this helper's argument order.
ItemStack stack(std::uint16_t item, std::uint32_t qty, std::uint8_t quality = 50, std::uint16_t uses = 0) {
    return ItemStack{item, qty, uses, quality};
}

MachineState kiln(std::size_t slots = 4) { return new_machine_state(slots); }

class KilnStep : public ::testing::Test {
protected:
    // Each StationRecipe points into recipes_, which the fixture keeps alive for every step.
    KilnContext context(std::uint8_t kiln_quality = 50) const {
        return KilnContext{station_recipes(recipes_, "forno"), OWNER, kiln_quality};
    }
    // By default, one step is one frame at 60 frames a second.
    MachineStep step(const MachineState& state, float dt = 1.0f / 60.0f, std::uint8_t kiln_quality = 50) const {
        return tick_machine(items_, context(kiln_quality), state, dt);
    }

    ItemTable items_ = items();
    RecipeTable recipes_ = recipes();
};

TEST_F(KilnStep, StationRecipesInCatalogueOrder) {
    const std::vector<StationRecipe> found = station_recipes(recipes_, "forno");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].index, BRICKS);
    EXPECT_EQ(found[1].index, SHOVELS);
    EXPECT_EQ(found[2].index, PICKS);
    EXPECT_EQ(found[0].recipe, &recipes_.recipes[BRICKS]);
    EXPECT_THAT(station_recipes(recipes_, "bau"), IsEmpty());
}

TEST_F(KilnStep, RunningJobCountsDownWithoutEvents) {
    MachineState state = kiln();
    // KilnJob fields in order: operator account, seconds remaining, quantity, recipe and quality.
    state.job = KilnJob{FILLER, 5.0f, 2, BRICKS, 61};
    const MachineStep next = step(state);
    ASSERT_TRUE(next.state.job);
    // Exact float equality holds because the expected value is the same subtraction.
    EXPECT_EQ(next.state.job->remaining, 5.0f - 1.0f / 60.0f);
    EXPECT_THAT(next.events, IsEmpty());
    EXPECT_EQ(next.state.output, state.output);
}

TEST_F(KilnStep, JobWithLessThanAStepLeftCompletesInThisStep) {
    MachineState state = kiln();
    // 0.01 seconds is less than a 1/60 step, so the batch lands in this step.
    state.job = KilnJob{FILLER, 0.01f, 2, BRICKS, 61};
    state.machine_operator = MachineOperator{FILLER, {0.1f, 0.2f, 0.3f, 0.4f}};
    state.input[0] = stack(ARGILA, 1);
    state.status = "antes";

    const MachineStep next = step(state);
    EXPECT_EQ(next.state.job, std::nullopt);
    // The batch takes the job's quality, 61, not the quality of the stacks in the input.
    EXPECT_EQ(next.state.output[0], stack(TIJOLO, 2, 61));
    EXPECT_EQ(next.state.input, state.input);
    EXPECT_EQ(next.state.machine_operator, state.machine_operator);
    EXPECT_EQ(next.state.status, "");
    // ElementsAre checks the order too: credit for the batch, then the status change from "antes"
    // to empty, then a save.
    EXPECT_THAT(
        next.events,
        ElementsAre(MachineEvent{BatchDone{FILLER, SkillId::olaria, 6.0f, "Fornada pronta: 2 Tijolo (qualidade 61)"}},
                    MachineEvent{StatusChanged{}}, MachineEvent{SaveMachine{}}));
}

TEST_F(KilnStep, FullOutputKeepsTheBatchWaitingAndSaysSoOnce) {
    MachineState state = kiln(1);
    state.output[0] = stack(TIJOLO, 49, 61);  // one short of room for the batch of 2
    state.job = KilnJob{FILLER, 0.01f, 2, BRICKS, 61};

    // Remaining stops at 0 instead of going below. The output is untouched and only the status
    // change is raised, with no save.
    const MachineStep first = step(state);
    ASSERT_TRUE(first.state.job);
    EXPECT_EQ(first.state.job->remaining, 0.0f);
    EXPECT_EQ(first.state.status, MACHINE_OUTPUT_FULL);
    EXPECT_EQ(first.state.output, state.output);
    EXPECT_THAT(first.events, ElementsAre(MachineEvent{StatusChanged{}}));

    const MachineStep second = step(first.state);
    EXPECT_EQ(second.state, first.state) << "still waiting at exactly 0";
    EXPECT_THAT(second.events, IsEmpty());

    // Taking one brick out leaves 48, which is room for the 2, so the waiting batch lands and
    // raises all three events.
    MachineState emptied = second.state;
    emptied.output[0] = stack(TIJOLO, 48, 61);
    const MachineStep landed = step(emptied);
    EXPECT_EQ(landed.state.job, std::nullopt);
    EXPECT_EQ(landed.state.output[0], stack(TIJOLO, 50, 61));
    EXPECT_EQ(landed.state.status, "");
    EXPECT_EQ(landed.events.size(), 3u);
}

TEST_F(KilnStep, JobOfARecipeTheStationNoLongerMakesIsDropped) {
    // ELSEWHERE is a real recipe of forno_grande, and 999 lies past the table's end; a job of
    // either is dropped.
    for (const std::uint16_t gone : {ELSEWHERE, std::uint16_t{999}}) {
        MachineState state = kiln();
        // Two argila are too few for any forno recipe, so no new job replaces the dropped one.
        state.input[1] = stack(ARGILA, 2);
        state.output[2] = stack(TIJOLO, 3);
        state.status = MACHINE_OUTPUT_FULL;
        state.job = KilnJob{FILLER, 0.0f, 1, gone, 50};
        const MachineStep next = step(state);
        // Only the job changes; the stores and the status stay as they were.
        MachineState expected = state;
        expected.job.reset();
        EXPECT_EQ(next.state, expected) << gone;
        EXPECT_THAT(next.events, ElementsAre(MachineEvent{StatusChanged{}}, MachineEvent{SaveMachine{}})) << gone;
    }
}

TEST_F(KilnStep, StartingAJob) {
    MachineState state = kiln();
    state.input[0] = stack(ARGILA, 5, 60);
    state.input[1] = stack(CARVAO, 1, 60);
    state.status = "Esperando: 1 Carvão";

    const MachineStep next = step(state);
    ASSERT_TRUE(next.state.job);
    EXPECT_EQ(next.state.job->recipe, BRICKS);
    EXPECT_EQ(next.state.job->remaining, 40.0f) << "the recipe's seconds, no skill reduction";
    EXPECT_EQ(next.state.job->qty, 2u);
    // Three of the five argila are taken, leaving 2, and the single coal empties its slot.
    EXPECT_EQ(next.state.input[0], stack(ARGILA, 2, 60));
    EXPECT_EQ(next.state.input[1], std::nullopt);
    EXPECT_EQ(next.state.status, "");
    EXPECT_EQ(next.state.output, state.output);
    EXPECT_THAT(next.events, ElementsAre(MachineEvent{StatusChanged{}}, MachineEvent{SaveMachine{}}));
}

TEST_F(KilnStep, FirstRecipeThatFitsStarts) {
    const struct {
        const char* name;
        std::vector<ItemStack> input;
        std::optional<std::uint16_t> started;
    } cases[] = {
        {"inputs for both: the earlier recipe", {stack(MADEIRA, 2), stack(ARGILA, 3), stack(CARVAO, 1)}, BRICKS},
        {"inputs for the later one only", {stack(MADEIRA, 2), stack(ARGILA, 2), stack(CARVAO, 1)}, SHOVELS},
        {"inputs for none", {stack(MADEIRA, 1), stack(ARGILA, 2)}, std::nullopt},
    };
    // BRICKS comes before SHOVELS in catalogue order, so it wins when both fit. With wood but too
    // little clay, SHOVELS starts instead.
    for (const auto& c : cases) {
        MachineState state = kiln();
        for (std::size_t i = 0; i < c.input.size(); ++i) state.input[i] = c.input[i];
        const MachineStep next = step(state);
        EXPECT_EQ(next.state.job ? std::optional(next.state.job->recipe) : std::nullopt, c.started) << c.name;
    }
}

TEST_F(KilnStep, WaitingListsWhatTheFirstRecipeLacks) {
    const struct {
        const char* name;
        std::vector<ItemStack> input;
        const char* status;
    } cases[] = {
        {"empty", {}, "Esperando: 3 Argila, 1 Carvão"},
        {"part of the clay, in two stacks",
         {stack(ARGILA, 1, 10), stack(ARGILA, 1, 90)},
         "Esperando: 1 Argila, 1 Carvão"},
        {"only the clay lacking", {stack(CARVAO, 4)}, "Esperando: 3 Argila"},
        {"clay held past 32 bits is not counted as none",
         {stack(ARGILA, 1u << 31, 10), stack(ARGILA, 1u << 31, 90)},
         "Esperando: 1 Carvão"},
        {"wood for a later recipe is not mentioned", {stack(MADEIRA, 1)}, "Esperando: 3 Argila, 1 Carvão"},
    };
    // The status lists only what the first station recipe lacks. In the fourth row, two stacks of
    // 2^31 add up to 2^32, which would be 0 in 32 bits. The status counts the clay as held, so the
    // sum is kept wider.
    for (const auto& c : cases) {
        MachineState state = kiln();
        for (std::size_t i = 0; i < c.input.size(); ++i) state.input[i] = c.input[i];
        const MachineStep first = step(state);
        EXPECT_EQ(first.state.job, std::nullopt) << c.name;
        EXPECT_EQ(first.state.status, c.status) << c.name;
        EXPECT_EQ(first.state.input, state.input) << c.name;
        EXPECT_THAT(first.events, ElementsAre(MachineEvent{StatusChanged{}})) << c.name;

        // The unchanged status raises no second event.
        const MachineStep second = step(first.state);
        EXPECT_EQ(second.state, first.state) << c.name;
        EXPECT_THAT(second.events, IsEmpty()) << c.name << ": the status is raised once";
    }
}

TEST_F(KilnStep, KilnWithoutStationRecipesStandsStill) {
    MachineState state = kiln();
    state.input[0] = stack(ARGILA, 3);
    // bau has no recipes, so this context's list is empty.
    const KilnContext none{station_recipes(recipes_, "bau"), OWNER, 50};
    // Even a whole second changes nothing: no job starts, no status is set and no event is raised.
    const MachineStep next = tick_machine(items_, none, state, 1.0f);
    EXPECT_EQ(next.state, state);
    EXPECT_THAT(next.events, IsEmpty());
}

TEST_F(KilnStep, BatchQualityFromKilnInputsAndOperator) {
    // Index 1 is olaria, the skill of the bricks recipe. The other entries are 0.9, so reading the
    // wrong skill would change the result.
    const auto factors = [](float olaria) { return std::array<float, SKILL_COUNT>{0.9f, olaria, 0.9f, 0.9f}; };
    const struct {
        const char* name;
        std::uint8_t kiln_quality;
        std::uint8_t clay_quality;
        std::uint8_t coal_quality;
        std::optional<MachineOperator> filler;
        std::int64_t operator_account;
        std::uint8_t quality;
    } cases[] = {
        // round((kiln - 50) x 0.1 + average x (factor x 0.3 + 0.85))
        {"filled by nobody since the start: the owner, factor 0", 50, 60, 60, std::nullopt, OWNER, 51},
        {"a filler without olaria XP: 0.85 x average", 70, 40, 40, MachineOperator{FILLER, factors(0.0f)}, FILLER, 36},
        {"factor 0.5 at kiln quality 100", 100, 60, 60, MachineOperator{FILLER, factors(0.5f)}, FILLER, 65},
        {"average over every consumed stack, half rounds up", 50, 80, 40, std::nullopt, OWNER, 60},
        {"never below 1", 1, 1, 1, std::nullopt, OWNER, 1},
        {"never above 100", 100, 100, 100, MachineOperator{FILLER, factors(0.99f)}, FILLER, 100},
    };
    // Row 2: (70 - 50) x 0.1 = 2, plus 40 x 0.85 = 34, gives 36. Row 3: 5 plus 60 x 1.0 gives 65.
    // Row 4 weighs each unit: (3 x 80 + 40) / 4 = 70, and 70 x 0.85 = 59.5 rounds to 60. Row 5
    // computes -4.05 and is raised to 1.
    for (const auto& c : cases) {
        MachineState state = kiln();
        state.input[0] = stack(ARGILA, 3, c.clay_quality);
        state.input[1] = stack(CARVAO, 1, c.coal_quality);
        state.machine_operator = c.filler;
        const MachineStep next = step(state, 1.0f / 60.0f, c.kiln_quality);
        ASSERT_TRUE(next.state.job) << c.name;
        EXPECT_EQ(next.state.job->quality, c.quality) << c.name;
        // With no filler, the job's operator is the owner from the context.
        EXPECT_EQ(next.state.job->operator_account, c.operator_account) << c.name;
        EXPECT_EQ(next.state.machine_operator, c.filler) << c.name << ": the filler stays";
    }
}

TEST_F(KilnStep, ConsumesTheBestStacksFirst) {
    MachineState state = kiln();
    // The 90 stack is used up before the 10 one, although it sits in a later slot.
    state.input[0] = stack(ARGILA, 2, 10);
    state.input[1] = stack(ARGILA, 2, 90);
    state.input[2] = stack(CARVAO, 1, 90);
    const MachineStep next = step(state);
    ASSERT_TRUE(next.state.job);
    EXPECT_EQ(next.state.input[0], stack(ARGILA, 1, 10));
    EXPECT_EQ(next.state.input[1], std::nullopt);
    // (2 x 90 + 10 + 90) / 4 = 70; 70 x 0.85 = 59.5.
    EXPECT_EQ(next.state.job->quality, 60);
}

TEST_F(KilnStep, ToolBatchIsOneStackPerTool) {
    const struct {
        const char* name;
        std::uint16_t recipe;
        std::uint32_t qty;
        std::uint8_t quality;
        std::uint16_t tool;
        std::uint16_t uses;  // durability x (quality / 100 + 0.5), rounded, 1 to 65535
    } cases[] = {
        {"quality 50: the catalogue's durability", SHOVELS, 2, 50, PA, 60},
        {"quality 100", SHOVELS, 2, 100, PA, 90},
        {"quality 1 rounds 30.6 up", SHOVELS, 2, 1, PA, 31},
        {"saturates at 65535", PICKS, 1, 100, PICARETA, 65535},
    };
    // For pa, 60 x (0.01 + 0.5) = 30.6 becomes 31. For picareta, 50000 x 1.5 = 75000 is capped at
    // 65535.
    for (const auto& c : cases) {
        MachineState state = kiln();
        state.job = KilnJob{FILLER, 0.0f, c.qty, c.recipe, c.quality};
        const MachineStep next = step(state);
        ASSERT_EQ(next.state.job, std::nullopt) << c.name;
        // Tools land one per slot from slot 0, each a stack of 1 carrying the batch quality.
        for (std::size_t i = 0; i < c.qty; ++i) {
            EXPECT_EQ(next.state.output[i], stack(c.tool, 1, c.quality, c.uses)) << c.name << " slot " << i;
        }
        EXPECT_EQ(next.state.output[c.qty], std::nullopt) << c.name;
    }
}

TEST_F(KilnStep, ToolBatchNeedsAnEmptySlotPerTool) {
    // Two of the four slots are empty, but 3 tools need three slots. The uint32 maximum checks
    // that a huge count waits the same way.
    for (const std::uint32_t qty : {3u, std::numeric_limits<std::uint32_t>::max()}) {
        MachineState state = kiln(4);
        state.output[0] = stack(PA, 1, 50, 60);
        state.output[1] = stack(PA, 1, 50, 60);
        state.job = KilnJob{FILLER, 0.0f, qty, SHOVELS, 50};
        const MachineStep next = step(state);
        ASSERT_TRUE(next.state.job) << qty;
        EXPECT_EQ(next.state.status, MACHINE_OUTPUT_FULL) << qty;
        EXPECT_EQ(next.state.output, state.output) << qty;
    }
}

}  // namespace
}  // namespace ilvo
