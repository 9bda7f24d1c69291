/*
 * Tests hand work crafting in two ways: hand_work_duration on its own, then whole jobs driven
 * through run_tick by a fake client. Each job runs from a CraftRequest through timed units until
 * it ends, is stopped, is broken off by a step away or survives a refused request. send_and_run
 * sends a message on the reliable channel and runs ticks, collecting every message the client
 * receives. status_counts and craft_status read the units left out of CraftStatus messages.
 * Offline training choices are checked with the same helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/fields.h"
#include "protocol/server_messages.h"
#include "replies.h"
#include "server/requests/hand_work.h"
#include "server_fixture.h"

namespace ilvo::test {
namespace {

constexpr ClientId ANA_CLIENT = 1;
constexpr std::uint16_t ANA = 0;
// Argamassa: by hand, 5 s, alvenaria; argila 1 and entulho 2 make 2.
constexpr float MORTAR_SECONDS = 5.0f;
// 300 ticks for the 5 s mortar recipe, so these tests assume 60 ticks per second.
constexpr int TICKS_PER_MORTAR = 300;

// station gives the recipe a station; xp is set on the olaria skill.
struct DurationCase {
    const char* name;
    bool station;
    float xp;
    float seconds;
};

class HandWorkDuration : public ::testing::TestWithParam<DurationCase> {};

// For an 8 s olaria recipe: no xp or negative xp keeps 8 s, 200 xp gives 7 s, and a recipe with a
// station keeps 8 s whatever the xp.
TEST_P(HandWorkDuration, FallsTowardHalfWithTheSkill) {
    RecipeDef recipe;
    recipe.skill = SkillId::olaria;
    recipe.seconds = 8.0f;
    if (GetParam().station) recipe.station = "forno_pedra";
    SkillSet skills;
    skills.skills[static_cast<std::size_t>(SkillId::olaria)].xp = GetParam().xp;
    EXPECT_FLOAT_EQ(hand_work_duration(recipe, skills), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Recipes, HandWorkDuration,
                         ::testing::Values(DurationCase{"NoXp", false, 0.0f, 8.0f},
                                           DurationCase{"NegativeXpCountsAsNone", false, -50.0f, 8.0f},
                                           DurationCase{"Level10", false, 200.0f, 7.0f},
                                           DurationCase{"StationKeepsItsTime", true, 200.0f, 8.0f}),
                         [](const auto& info) { return info.param.name; });

std::optional<CraftJobStatus> craft_status(const Message& message) {
    // The cursor starts at offset 1 to skip the tag byte; a status with no job decodes as nullopt.
    MessageCursor cursor(message, 1);
    std::optional<CraftJobStatus> job;
    EXPECT_TRUE(read_field(cursor, job));
    return job;
}

class HandWorkTest : public ServerTest {
protected:
    void SetUp() override {
        start();
        client_ = &seated_player(ANA_CLIENT, ANA, "ana", MoveState{5.0f, EYE_HEIGHT, 5.0f, 0.0f});
    }

    PlayerSlot& ana() { return server_->players.slots[ANA]; }
    std::uint16_t mortar() const { return server_->world.production.recipes.by_id.at("argamassa"); }

    // Sums the quantities of every stack of the item, since one item can fill several slots.
    std::uint32_t held(const char* item) {
        const std::uint16_t index = *find_item(server_->world.item_table, item);
        std::uint32_t total = 0;
        for (const std::optional<ItemStack>& stack : ana().inventory) {
            if (stack && stack->item == index) total += stack->qty;
        }
        return total;
    }

    // Sends the message and runs `ticks` ticks; returns everything received.
    std::vector<Message> send_and_run(const Message& message, int ticks = 1) {
        // The message goes out over the fake connection and is handled inside run_tick, not by
        // calling dispatch directly.
        client_->send(NetChannel::Reliable, message);
        client_->send_packets();
        return run(ticks);
    }

    std::vector<Message> run(int ticks) {
        std::vector<Message> all;
        for (int i = 0; i < ticks; ++i) {
            run_tick(*server_);
            // Replies are drained after every tick so that later ticks lose none of them.
            for (Message& message : received(*client_)) all.push_back(std::move(message));
        }
        return all;
    }

    // The units left of every CraftStatus, -1 for none.
    static std::vector<int> status_counts(const std::vector<Message>& messages) {
        std::vector<int> counts;
        for (const Message& message : messages) {
            // Every message except CraftStatus is skipped by its tag byte; -1 marks a status with
            // no job, which the server sends when the job ends.
            if (message[0] != tag_byte(ServerMsg::CraftStatus)) continue;
            const std::optional<CraftJobStatus> job = craft_status(message);
            counts.push_back(job ? job->units_left : -1);
        }
        return counts;
    }

    FakeClient* client_ = nullptr;
};

TEST_F(HandWorkTest, ThreeUnitsThenTheJobEnds) {
    give(ANA, "argila", 10);
    give(ANA, "entulho", 20);
    const std::vector<Message> start = send_and_run(encode_tagged(CraftRequest{mortar(), 3}));
    EXPECT_EQ(describe_replies(start), (std::vector<std::string>{"CraftStatus", "Notice: Argamassa…"}));
    // The start tick sends 3 units left with both timers at the full 5 s.
    EXPECT_EQ(craft_status(start[0]), (CraftJobStatus{mortar(), MORTAR_SECONDS, MORTAR_SECONDS, 3}));
    EXPECT_TRUE(ana().hand_work.active);

    // 900 more ticks finish all three units. Their statuses count down 2, 1 and then no job, and
    // each unit adds 2 mortar, 6 in all.
    const std::vector<Message> work = run(3 * TICKS_PER_MORTAR);
    EXPECT_EQ(status_counts(start), std::vector<int>{3});
    EXPECT_EQ(status_counts(work), (std::vector<int>{2, 1, -1}));
    EXPECT_EQ(held("argamassa"), 6u);
    EXPECT_EQ(notice_texts(work).size(), 3u);
    EXPECT_FALSE(ana().hand_work.active);
    // The XP went out with the tick's Skills message.
    const std::vector<std::string> replies = describe_replies(work);
    // describe_replies names the Skills message "tag 34"; skills_changed is false again because
    // that tick already sent it.
    EXPECT_NE(std::find(replies.begin(), replies.end(), "tag 34"), replies.end());
    EXPECT_FALSE(ana().skills_changed);
}

TEST_F(HandWorkTest, AUnitComesWhenItsTimerRunsOut) {
    give(ANA, "argila", 10);
    give(ANA, "entulho", 20);
    send_and_run(encode_tagged(CraftRequest{mortar(), 2}));
    // send_and_run already ran one tick, so 298 more make 299 and the timer has not run out; the
    // 300th tick makes the first unit, 2 mortar.
    run(TICKS_PER_MORTAR - 2);
    EXPECT_EQ(held("argamassa"), 0u);
    run(1);
    EXPECT_EQ(held("argamassa"), 2u);
}

TEST_F(HandWorkTest, MaterialsForOneOfTenMakeOneAndSayNothingOfTheRest) {
    give(ANA, "argila", 1);
    give(ANA, "entulho", 2);
    // Ten units are asked for, but the materials cover one. After that unit the job ends with a
    // no-job status and a single notice that does not start with "Faltam".
    send_and_run(encode_tagged(CraftRequest{mortar(), 10}));
    const std::vector<Message> work = run(TICKS_PER_MORTAR);
    EXPECT_EQ(held("argamassa"), 2u);
    EXPECT_EQ(status_counts(work), std::vector<int>{-1});
    const std::vector<std::string> notices = notice_texts(work);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices[0].starts_with("Faltam"));
    EXPECT_FALSE(ana().hand_work.active);
}

TEST_F(HandWorkTest, AFailedUnitStillCounts) {
    give(ANA, "argila", 10);
    give(ANA, "entulho", 20);
    const std::uint16_t pickaxe = *find_item(server_->world.item_table, "picareta");
    // Every slot from 2 up holds a pickaxe, leaving the mortar nowhere to go.
    for (std::size_t i = 2; i < ana().inventory.size(); ++i) ana().inventory[i] = ItemStack{pickaxe, 1, 10, 50};
    send_and_run(encode_tagged(CraftRequest{mortar(), 2}));
    const std::vector<Message> work = run(TICKS_PER_MORTAR);
    // The failed unit keeps its materials (argila stays at 10) but still counts, so the status
    // falls to 1.
    EXPECT_EQ(notice_texts(work), std::vector<std::string>{"Inventário cheio"});
    EXPECT_EQ(status_counts(work), std::vector<int>{1});
    EXPECT_EQ(held("argamassa"), 0u);
    EXPECT_EQ(held("argila"), 10u);
}

struct WalkCase {
    const char* name;
    Vec3 step;
    bool cancelled;
};

class HandWorkWalk : public HandWorkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(HandWorkWalk, AStepTooFarEndsTheJob) {
    give(ANA, "argila", 10);
    give(ANA, "entulho", 20);
    send_and_run(encode_tagged(CraftRequest{mortar(), 3}));
    // The step moves Ana after the job has started, and the next tick decides whether the job
    // survives.
    ana().pose.x += GetParam().step.x;
    ana().pose.y += GetParam().step.y;
    const std::vector<Message> after = run(1);
    if (GetParam().cancelled) {
        EXPECT_EQ(describe_replies(after),
                  (std::vector<std::string>{"CraftStatus", "Notice: Trabalho interrompido: você se afastou"}));
        EXPECT_EQ(status_counts(after), std::vector<int>{-1});
    } else {
        EXPECT_TRUE(after.empty());
    }
    EXPECT_EQ(ana().hand_work.active, !GetParam().cancelled);
}

// A 2 m step across keeps the job, while 2.1 m across or straight up ends it, so height counts
// toward the distance.
INSTANTIATE_TEST_SUITE_P(Steps, HandWorkWalk,
                         ::testing::Values(WalkCase{"Across2m", {2.0f, 0.0f, 0.0f}, false},
                                           WalkCase{"Across2point1m", {2.1f, 0.0f, 0.0f}, true},
                                           WalkCase{"UpOntoAStep2point1m", {0.0f, 2.1f, 0.0f}, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(HandWorkTest, StoppingWhileIdleSaysNothing) {
    EXPECT_TRUE(send_and_run(encode_tagged(CraftRequest{mortar(), 0})).empty());
}

TEST_F(HandWorkTest, StoppingARunningJob) {
    give(ANA, "argila", 10);
    give(ANA, "entulho", 20);
    send_and_run(encode_tagged(CraftRequest{mortar(), 3}));
    // Count 0 stops a running job whatever the recipe id, here 999, and the reply includes an
    // Inventory update.
    const std::vector<Message> stop = send_and_run(encode_tagged(CraftRequest{999, 0}));
    EXPECT_EQ(describe_replies(stop),
              (std::vector<std::string>{"CraftStatus", "Inventory", "Notice: Trabalho interrompido"}));
    EXPECT_EQ(status_counts(stop), std::vector<int>{-1});
    EXPECT_FALSE(ana().hand_work.active);
}

TEST_F(HandWorkTest, ACountOf5000Becomes999) {
    give(ANA, "argila", 10);
    give(ANA, "entulho", 20);
    // A request for 5000 units shows as 999 in the first status.
    EXPECT_EQ(status_counts(send_and_run(encode_tagged(CraftRequest{mortar(), 5000}))), std::vector<int>{999});
}

TEST_F(HandWorkTest, ARefusedStartLeavesTheRunningJob) {
    give(ANA, "argila", 10);
    give(ANA, "entulho", 20);
    // Ten ticks into a running job, a start refused for lack of an axe leaves the job's recipe and
    // count as they were.
    send_and_run(encode_tagged(CraftRequest{mortar(), 3}), 10);
    const HandWorkJob before = ana().hand_work;
    const std::uint16_t planks = server_->world.production.recipes.by_id.at("tabua");
    EXPECT_EQ(notice_texts(send_and_run(encode_tagged(CraftRequest{planks, 1}))),
              std::vector<std::string>{"Precisa de: Machado"});
    EXPECT_TRUE(ana().hand_work.active);
    EXPECT_EQ(ana().hand_work.recipe, before.recipe);
    EXPECT_EQ(ana().hand_work.count, before.count);
}

struct TrainingCase {
    const char* name;
    Message message;
    std::optional<SkillId> skill;
    const char* notice;
};

class OfflineTraining : public HandWorkTest, public ::testing::WithParamInterface<TrainingCase> {};

TEST_P(OfflineTraining, TheChoiceAndItsNotice) {
    // Training starts on coleta, so the Coleta case shows that choosing the current skill is still
    // answered.
    ana().skills.training = SkillId::coleta;
    const std::vector<Message> replies = send_and_run(GetParam().message);
    // The choice travels in the tick's Skills message.
    EXPECT_EQ(describe_replies(replies),
              (std::vector<std::string>{"Inventory", std::string("Notice: ") + GetParam().notice, "tag 34"}));
    EXPECT_EQ(ana().skills.training, GetParam().skill);
    EXPECT_FALSE(ana().skills_changed);
}

// The byte after tag 28 picks the skill: 0 is Coleta and 3 is Carpintaria, while 7 or a missing
// byte turns training off.
INSTANTIATE_TEST_SUITE_P(
    Choices, OfflineTraining,
    ::testing::Values(
        TrainingCase{"Coleta", {28, 0}, SkillId::coleta, "Treino offline: Coleta (até 8 h enquanto você estiver fora)"},
        TrainingCase{"Carpintaria",
                     {28, 3},
                     SkillId::carpintaria,
                     "Treino offline: Carpintaria (até 8 h enquanto você estiver fora)"},
        TrainingCase{"Skill7IsNone", {28, 7}, std::nullopt, "Treino offline desligado"},
        TrainingCase{"TagAloneIsNone", {28}, std::nullopt, "Treino offline desligado"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ilvo::test
