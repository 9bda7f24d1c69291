/*
 * Tests the server's upkeep passes on a fixture where Ana holds plot 3 and owns a stone kiln,
 * piece 900, with four input and four output slots. run_machines finishes kiln batches and credits
 * the operator, and refresh_machine_views resends open kiln panels. refresh_skills applies skill
 * decay and sends changed skills, run_piece_checks hands worn pieces to replication, and
 * regrow_nodes refills resource nodes. tick_at sets the schedule's tick count, which these passes
 * use for their phases, and stamps the tick with the test clock's time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "construction/piece_check.h"
#include "server/upkeep/upkeep.h"
#include "server_fixture.h"

namespace ilvo {
namespace {

using test::ServerTest;

constexpr std::int64_t ANA = 11;
constexpr std::int64_t BIA = 12;
constexpr std::uint16_t ANA_PLOT = 3;
constexpr std::uint32_t KILN = 900;

// A stone kiln on Ana's plot, which she holds.
class Upkeep : public ServerTest {
protected:
    void SetUp() override {
        Server& server = start();
        World& world = server.world;
        world.plot_slots[ANA_PLOT] = PlotSlot::player(ANA);
        const std::uint16_t kiln_type = world.construction.piece_table.by_id.at("forno_pedra");
        world.construction.pieces_by_owner[ANA].push_back(PlacedPiece{KILN, 500.0f, kiln_type, 10, 12, 0, 0, 60});
        MachineState kiln;
        kiln.input = ItemSlots(4);
        kiln.output = ItemSlots(4);
        // The kiln's machine state is kept apart from the piece, keyed by the same id 900.
        world.production.machines[KILN] = kiln;
    }

    Tick tick_at(std::uint32_t count) {
        server_->schedule.count = count;
        Tick tick;
        tick.unix_time = clock_->unix_;
        return tick;
    }

    // A batch of two fired bricks of quality 70, done within this tick.
    void finishing_job(std::int64_t operator_account) {
        const std::uint16_t recipe = server_->world.production.recipes.by_id.at("tijolo_forno_pedra");
        server_->world.production.machines[KILN].job = KilnJob{operator_account, 0.01f, 2, recipe, 70};
    }
};

TEST_F(Upkeep, AFinishedBatchGivesItsOperatorXpAndANotice) {
    PlayerSlot& ana = human_at(0, 21, ANA, 0.0f, 0.0f);
    // clients_.back() is read right after each human_at call, while it still refers to the client
    // just seated.
    FakeClient& ana_client = *clients_.back();
    human_at(1, 22, BIA, 0.0f, 0.0f);
    FakeClient& bia_client = *clients_.back();
    finishing_job(ANA);
    Tick tick = tick_at(7);

    run_machines(*server_, tick);

    // The finished kiln is listed as touched, which is what lets refresh_machine_views send its
    // panel outside the 30-tick phase.
    EXPECT_EQ(tick.changes.machines_touched, std::vector<std::uint32_t>{KILN});
    const SkillProgress& olaria = ana.skills.skills[static_cast<std::size_t>(SkillId::olaria)];
    // The batch of two earns Ana 6 XP in Olaria, matching the notice, while Bia, not the operator,
    // hears nothing.
    EXPECT_EQ(olaria.xp, 6.0f);
    EXPECT_EQ(olaria.peak, 6.0f);
    EXPECT_EQ(olaria.last_used, tick.unix_time);
    EXPECT_TRUE(ana.skills_changed);
    EXPECT_EQ(messages_to(ana_client),
              std::vector<ServerMessage>{Notice{"Fornada pronta: 2 Tijolo queimado (qualidade 70) · +6 XP em Olaria"}});
    EXPECT_TRUE(messages_to(bia_client).empty());
}

TEST_F(Upkeep, TheBatchOfAnOperatorWhoIsAwayGivesNothingButLands) {
    PlayerSlot& ana = human_at(0, 21, ANA, 0.0f, 0.0f);
    finishing_job(BIA);  // Bia filled Ana's kiln and left
    Tick tick = tick_at(7);

    // With Bia away, the XP and the notice are dropped, but the job still ends and its two bricks
    // land in output slot 0.
    run_machines(*server_, tick);

    EXPECT_EQ(ana.skills, SkillSet{});
    EXPECT_FALSE(ana.skills_changed);
    EXPECT_TRUE(messages_to(*clients_.back()).empty());
    const MachineState& kiln = server_->world.production.machines.at(KILN);
    EXPECT_FALSE(kiln.job.has_value());
    ASSERT_TRUE(kiln.output[0].has_value());
    EXPECT_EQ(kiln.output[0]->qty, 2u);
}

TEST_F(Upkeep, AnOpenKilnPanelIsRefreshedEvery30TicksOrWhenTouched) {
    PlayerSlot& ana = human_at(0, 21, ANA, 0.0f, 0.0f);
    ana.open_machine = KILN;
    struct Case {
        const char* what;
        std::uint32_t count;
        bool touched;
        bool sent;
    };
    // Count 60 falls on the 30-tick phase and is sent. 61 and 89, one short of 90, send nothing.
    // 75 is off the phase but sends because the kiln is among the touched ids, next to an
    // unrelated id.
    const Case cases[] = {
        {"phase 0 of 30, untouched", 60, false, true},
        {"between phases, untouched", 61, false, false},
        {"one tick before the phase", 89, false, false},
        {"between phases, touched this tick", 75, true, true},
    };
    for (const Case& c : cases) {
        Tick tick = tick_at(c.count);
        if (c.touched) tick.changes.machines_touched = {KILN + 1, KILN};
        refresh_machine_views(*server_, tick);
        const std::vector<ServerMessage> messages = messages_to(*clients_.back());
        ASSERT_EQ(messages.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            ASSERT_TRUE(std::holds_alternative<MachineStatus>(messages[0])) << c.what;
            EXPECT_EQ(std::get<MachineStatus>(messages[0]).piece_id, KILN) << c.what;
        }
    }
}

TEST_F(Upkeep, AKilnDismantledWhileOpenClosesThePanelSilently) {
    PlayerSlot& ana = human_at(0, 21, ANA, 0.0f, 0.0f);
    ana.open_machine = KILN;
    // Erasing the machine mimics dismantling, so on a phase tick the pass clears open_machine
    // instead of sending a status.
    server_->world.production.machines.erase(KILN);
    Tick tick = tick_at(30);
    refresh_machine_views(*server_, tick);
    EXPECT_FALSE(ana.open_machine.has_value());
    EXPECT_TRUE(messages_to(*clients_.back()).empty());
}

TEST_F(Upkeep, SkillsDecayOnTheirPhaseAndGoOutOncePerTick) {
    // Coleta last used 10 days before the tick: past the grace, it decays.
    constexpr std::int64_t DAY = 86400;
    PlayerSlot& ana = human_at(0, 21, ANA, 0.0f, 0.0f);
    ana.skills.skills[0] = SkillProgress{test::TEST_NOW - 10 * DAY, 1000.0f, 1000.0f};
    ana.skills.checked = test::TEST_NOW - 10 * DAY;
    // A bot in slot 5 gets the same skills with the changed flag set, to check that bots decay too
    // and that their flag clears without a message.
    PlayerSlot bot = new_player_slot(5, Occupant::bot(), MoveState{}, {});
    bot.skills = ana.skills;
    bot.skills_changed = true;
    server_->players.slots[5] = bot;
    const SkillSet before = ana.skills;
    // The expected decay is computed directly at the clock's time. The assert makes sure the
    // 10-day gap really changes the set, so the cases below can tell decay from no decay.
    const SkillSet decayed = apply_skill_decay(before, clock_->unix_);
    ASSERT_NE(decayed, before);

    struct Case {
        const char* what;
        std::uint32_t count;
        bool changed;
        SkillSet skills;
        bool sent;
    };
    // The cases run in order on the same slot. At 36001 nothing happens. At 72000, a decay phase,
    // the skills decay but nothing is sent because the flag is false. At 72001 the set stays
    // decayed, and the flag set by hand sends it once; the flag is cleared after every pass.
    const Case cases[] = {
        {"off the decay phase: nothing", 36001, false, before, false},
        {"on the phase: decayed, but decay alone sends nothing", 72000, false, decayed, false},
        {"a changed set goes out once", 72001, true, decayed, true},
    };
    for (const Case& c : cases) {
        ana.skills_changed = c.changed;
        Tick tick = tick_at(c.count);
        refresh_skills(*server_, tick);
        EXPECT_EQ(ana.skills, c.skills) << c.what;
        EXPECT_FALSE(ana.skills_changed) << c.what;
        const std::vector<ServerMessage> messages = messages_to(*clients_.back());
        ASSERT_EQ(messages.size(), c.sent ? 1u : 0u) << c.what;
        if (c.sent) {
            EXPECT_EQ(messages[0], ServerMessage{skill_rows(c.skills)}) << c.what;
        }
    }
    EXPECT_EQ(server_->players.slots[5].skills, decayed) << "bots decay too";
    EXPECT_FALSE(server_->players.slots[5].skills_changed) << "a bot's change is cleared without a message";
}

TEST_F(Upkeep, TheFirstTickDecaysEverybodyPresent) {
    PlayerSlot& ana = human_at(0, 21, ANA, 0.0f, 0.0f);
    // At tick count 0 every present slot is decayed, and Ana's checked time becomes the clock's
    // time.
    Tick tick = tick_at(0);
    refresh_skills(*server_, tick);
    EXPECT_EQ(ana.skills.checked, clock_->unix_);
}

TEST_F(Upkeep, ThePieceCheckHandsItsChangesToReplication) {
    World& world = server_->world;
    const std::uint16_t wall = world.construction.piece_table.by_id.at("parede_pedra");
    // At 50.5 % a 10 s check takes it below the rounding border to 50 %.
    PlacedPiece worn{77, 0.0f, wall, 1, 1, 0, 0, 50};
    worn.hp = 0.505f * piece_max_hp(world.construction.piece_table.pieces[wall], worn);
    world.construction.pieces_by_owner[ANA].push_back(worn);
    // Setting the timer half a step short of PIECE_CHECK_INTERVAL makes this tick's step run the
    // check.
    world.construction.check_timer = PIECE_CHECK_INTERVAL - SIM_STEP / 2.0f;
    Tick tick = tick_at(1);
    run_piece_checks(*server_, tick);
    // The changed wall comes out paired with plot 3, the plot its owner Ana holds.
    ASSERT_EQ(tick.changes.pieces_changed.size(), 1u);
    EXPECT_EQ(tick.changes.pieces_changed[0].first, ANA_PLOT);
    EXPECT_EQ(tick.changes.pieces_changed[0].second.id, 77u);
}

TEST(Regrowth, NodesGrowOneUnitPerMinuteUpToTheirCapacity) {
    constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float amount;
        float capacity;
        float after;
    };
    // At 1/3600 a tick, one unit takes 3600 ticks. 3.9998 plus that is just over 4 and is held at
    // the capacity, while the NaN case grows as if there were no cap.
    const Case cases[] = {
        {"below capacity: one tick's growth", 2.0f, 12.0f, 2.0f + 1.0f / 3600.0f},
        {"just below: reaches exactly the capacity", 3.9998f, 4.0f, 4.0f},
        {"full: stays there", 4.0f, 4.0f, 4.0f},
        {"a NaN capacity never stops it", 5.0f, NAN_F, 5.0f + 1.0f / 3600.0f},
    };
    for (const Case& c : cases) {
        std::vector<ResourceNode> nodes(1);
        nodes[0].amount = c.amount;
        nodes[0].capacity = c.capacity;
        regrow_nodes(nodes);
        EXPECT_EQ(nodes[0].amount, c.after) << c.what;
        // A second call on the two capacity-4 cases checks that a node at its capacity stays
        // there.
        regrow_nodes(nodes);
        if (c.capacity == 4.0f) {
            EXPECT_EQ(nodes[0].amount, 4.0f) << c.what;
        }
    }
}

TEST(Regrowth, AMinuteOfTicksRegainsOneUnit) {
    std::vector<ResourceNode> nodes(1);
    nodes[0].capacity = 12.0f;
    for (int tick = 0; tick < 3600; ++tick) regrow_nodes(nodes);
    // 3600 float additions of 1/3600 pile up rounding error, so the sum is checked within 1e-3.
    EXPECT_NEAR(nodes[0].amount, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace ilvo
