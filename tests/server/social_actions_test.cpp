/*
 * Exercises run_social_actions, which works through a tick's queue of lesson offers, lesson
 * acceptances and machine-permission toggles. Each test checks the notices each seated player
 * receives, and the slot and world state left behind. The fixture seats Ana and Bruno 3 m apart,
 * puts a bot at Ana's spot, leaves slot 3 empty and makes Ana a Coleta master with 100000 XP. Each
 * run call plays one queue and flushes the packets, so tests chain calls and move the test clock
 * between them to reach expiry and rest periods.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/machine_permissions.h"
#include "replies.h"
#include "server/requests/lessons.h"
#include "server/requests/social_actions.h"
#include "server/tick/tick.h"
#include "server_fixture.h"

namespace ilvo::test {
namespace {

constexpr std::uint16_t ANA = 0;    // the master, the owner
constexpr std::uint16_t BRUNO = 1;  // the pupil, the guest
constexpr std::uint16_t BOT = 2;
constexpr std::uint16_t EMPTY = 3;
// Index of Coleta in a slot's skills array, used both to set Ana's mastery and to read what Bruno
// learnt.
constexpr std::size_t COLETA = static_cast<std::size_t>(SkillId::coleta);

constexpr SocialAction offer(std::uint16_t from, std::uint16_t to) { return {from, SocialKind::offer_lesson, to}; }
// An acceptance carries only the pupil, with the third field left 0. The tests show it acts on the
// offer kept in the pupil's lesson_offer, with no master named.
constexpr SocialAction accept(std::uint16_t pupil) { return {pupil, SocialKind::accept_lesson, 0}; }
constexpr SocialAction toggle(std::uint16_t from, std::uint16_t to) {
    return {from, SocialKind::toggle_permission, to};
}

const MoveState AT_ORIGIN{0.0f, EYE_HEIGHT, 0.0f, 0.0f};

class SocialTest : public ServerTest {
protected:
    void SetUp() override {
        start();
        ana_ = &seated_player(1, ANA, "ana", AT_ORIGIN);
        bruno_ = &seated_player(2, BRUNO, "bruno", MoveState{3.0f, EYE_HEIGHT, 0.0f, 0.0f});
        // The bot stands at the origin, well within teaching range of Ana, so an offer to it is
        // refused for being a bot and not for distance.
        server_->players.slots[BOT] = new_player_slot(BOT, Occupant::bot(), AT_ORIGIN, Appearance{});
        server_->players.names[BOT] = "bot000";
        // Ana's 100000 XP makes Coleta a skill she can teach, while Bruno starts at 0.
        slot(ANA).skills.skills[COLETA].xp = 100000.0f;
    }

    PlayerSlot& slot(std::uint16_t index) { return server_->players.slots[index]; }

    // Runs the actions as one tick's queue; the notices each player got.
    struct Notices {
        std::vector<std::string> ana;
        std::vector<std::string> bruno;
    };
    // Every run stamps the tick with TEST_NOW, so only clock_ moves between runs. The offer expiry
    // and the rest period the tests reach by advancing it therefore follow that clock, while
    // last_used takes the tick's time.
    Notices run(std::vector<SocialAction> actions) {
        Tick tick;
        tick.unix_time = TEST_NOW;
        tick.social_queue = std::move(actions);
        run_social_actions(*server_, tick);
        // Notices reach the fake clients only once the connections send, so the received lists are
        // read after this call.
        server_->connections->send_packets();
        return Notices{notice_texts(received(*ana_)), notice_texts(received(*bruno_))};
    }

    FakeClient* ana_ = nullptr;
    FakeClient* bruno_ = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(SocialTest, AMasterTeachesABeginnerUpToTheCap) {
    const Notices offered = run({offer(ANA, BRUNO)});
    EXPECT_EQ(offered.bruno, Texts{"ana oferece uma aula de Coleta (+400 XP) — aperte Y para aceitar"});
    EXPECT_EQ(offered.ana, Texts{"Aula de Coleta oferecida a bruno"});

    const Notices taken = run({accept(BRUNO)});
    EXPECT_EQ(taken.bruno, Texts{"Aula de Coleta com ana: +400 XP"});
    EXPECT_EQ(taken.ana, Texts{"bruno aprendeu Coleta com você"});
    const SkillProgress& learnt = slot(BRUNO).skills.skills[COLETA];
    EXPECT_EQ(learnt.xp, 400.0f);
    EXPECT_EQ(learnt.peak, 400.0f);
    EXPECT_EQ(learnt.last_used, TEST_NOW);
    EXPECT_TRUE(slot(BRUNO).skills_changed);
    EXPECT_FALSE(slot(BRUNO).lesson_offer.has_value());
    // The master gives nothing away: her 100000 XP is unchanged after teaching.
    EXPECT_EQ(slot(ANA).skills.skills[COLETA].xp, 100000.0f);
}

struct OfferCase {
    const char* name;
    std::uint16_t target;
    float bruno_x;
    const char* master_notice;
};

class OfferRefusals : public SocialTest, public ::testing::WithParamInterface<OfferCase> {};

// Each case moves Bruno to bruno_x and offers to target. A refused offer tells only the master and
// stores no offer on Bruno.
TEST_P(OfferRefusals, TheMasterLearnsWhy) {
    slot(BRUNO).pose.x = GetParam().bruno_x;
    const Notices notices = run({offer(ANA, GetParam().target)});
    EXPECT_EQ(notices.ana, Texts{GetParam().master_notice});
    EXPECT_TRUE(notices.bruno.empty());
    EXPECT_FALSE(slot(BRUNO).lesson_offer.has_value());
}

// Four cases fail on who the target is: a bot, Ana herself, the empty slot 3 and index 600, past
// the slots. The fifth fails only on distance: 4.01 m against a limit the next test shows 4.0 m
// still meets.
INSTANTIATE_TEST_SUITE_P(Offers, OfferRefusals,
                         ::testing::Values(OfferCase{"ToABot", BOT, 3.0f, "Ninguém para ensinar aqui"},
                                           OfferCase{"ToOneself", ANA, 3.0f, "Ninguém para ensinar aqui"},
                                           OfferCase{"ToAnEmptySlot", EMPTY, 3.0f, "Ninguém para ensinar aqui"},
                                           OfferCase{"BeyondTheSlots", 600, 3.0f, "Ninguém para ensinar aqui"},
                                           OfferCase{"At4point01m", BRUNO, 4.01f, "Longe demais para ensinar"}),
                         [](const auto& info) { return info.param.name; });

// Bruno at x 4.0 and Ana at 0 stand exactly 4 m apart, so the range check includes its boundary.
TEST_F(SocialTest, AnOfferAtExactly4mIsMade) {
    slot(BRUNO).pose.x = 4.0f;
    run({offer(ANA, BRUNO)});
    EXPECT_TRUE(slot(BRUNO).lesson_offer.has_value());
}

TEST_F(SocialTest, NothingToTeach) {
    // With Ana at 0 XP she knows no more than Bruno, so the offer finds nothing to teach and the
    // refusal names the target.
    slot(ANA).skills.skills[COLETA].xp = 0.0f;
    EXPECT_EQ(run({offer(ANA, BRUNO)}).ana, Texts{"Você não é mestre em nada que bruno ainda não saiba"});
}

// Accepting 31 s after the offer finds it expired and grants nothing. The next test shows 30 s
// still stands, so expiry comes strictly after 30 s.
TEST_F(SocialTest, AnOfferLastsThirtySeconds) {
    run({offer(ANA, BRUNO)});
    clock_->advance(std::chrono::seconds(31));
    EXPECT_EQ(run({accept(BRUNO)}).bruno, Texts{"A oferta de aula expirou"});
    EXPECT_EQ(slot(BRUNO).skills.skills[COLETA].xp, 0.0f);
}

TEST_F(SocialTest, AnOfferAtThirtySecondsStillStands) {
    run({offer(ANA, BRUNO)});
    clock_->advance(std::chrono::seconds(30));
    EXPECT_EQ(run({accept(BRUNO)}).bruno, Texts{"Aula de Coleta com ana: +400 XP"});
}

TEST_F(SocialTest, ASecondLessonWaitsForTheRestAndItsOfferStays) {
    // The offer and its acceptance in one queue both take effect, so the first lesson is taken in
    // the same tick it is offered, at clock time 0.
    run({offer(ANA, BRUNO), accept(BRUNO)});
    clock_->advance(std::chrono::seconds(100));
    run({offer(ANA, BRUNO)});
    // The second offer, made at 100 s, is refused for rest but kept on Bruno, and XP stays at 400.
    EXPECT_EQ(run({accept(BRUNO)}).bruno, Texts{"Já teve uma aula agora há pouco: descanse um pouco"});
    EXPECT_TRUE(slot(BRUNO).lesson_offer.has_value());
    EXPECT_EQ(slot(BRUNO).skills.skills[COLETA].xp, 400.0f);
    // The rest ends 120 s after the first lesson, while the offer still stands.
    clock_->advance(std::chrono::seconds(20));
    // At 120 s the second offer is only 20 s old, inside its 30 s, so the same offer now succeeds
    // and XP goes from 400 to 800.
    EXPECT_EQ(run({accept(BRUNO)}).bruno, Texts{"Aula de Coleta com ana: +400 XP"});
    EXPECT_EQ(slot(BRUNO).skills.skills[COLETA].xp, 800.0f);
}

TEST_F(SocialTest, ThePupilWalkedAway) {
    run({offer(ANA, BRUNO)});
    slot(BRUNO).pose.x = 4.5f;
    // At 4.5 m Bruno is out of range at acceptance too, so distance is checked again then. The
    // refusal keeps the offer for a later try.
    EXPECT_EQ(run({accept(BRUNO)}).bruno, Texts{"Longe demais do mestre"});
    EXPECT_TRUE(slot(BRUNO).lesson_offer.has_value());
}

TEST_F(SocialTest, ThePupilCaughtUpMeanwhile) {
    run({offer(ANA, BRUNO)});
    slot(BRUNO).skills.skills[COLETA].xp = 60000.0f;
    // The master's lead is checked again at acceptance. With Bruno at 60000 XP, Ana's 100000 no
    // longer leaves anything to teach, and the offer stays.
    EXPECT_EQ(run({accept(BRUNO)}).bruno, Texts{"Esse mestre já não tem o que ensinar"});
    EXPECT_TRUE(slot(BRUNO).lesson_offer.has_value());
}

TEST_F(SocialTest, AcceptingWithoutAnOfferDoesNothing) {
    // With no offer stored, acceptance sends no notice to either player.
    const Notices notices = run({accept(BRUNO)});
    EXPECT_TRUE(notices.ana.empty());
    EXPECT_TRUE(notices.bruno.empty());
}

TEST_F(SocialTest, AnotherPlayerInTheMastersSlotIsNoMaster) {
    run({offer(ANA, BRUNO)});
    // Ana leaves; a novice takes her slot before the offer expires.
    server_->players.logged_in.erase(1);
    // Erasing login 1 and resetting the slot mimic Ana leaving. Carla is then seated in index 0
    // with the same 100000 XP.
    slot(ANA) = PlayerSlot{};
    FakeClient& carla = seated_player(3, ANA, "carla", AT_ORIGIN);
    slot(ANA).skills.skills[COLETA].xp = 100000.0f;
    // Although slot 0 holds a master again, the offer reads as expired, so it is bound to Ana
    // herself rather than to the slot index, and Carla hears nothing.
    EXPECT_EQ(run({accept(BRUNO)}).bruno, Texts{"A oferta de aula expirou"});
    EXPECT_EQ(slot(BRUNO).skills.skills[COLETA].xp, 0.0f);
    EXPECT_TRUE(notice_texts(received(carla)).empty());
}

TEST_F(SocialTest, ToggleTwiceGrantsThenWithdraws) {
    const Notices granted = run({toggle(ANA, BRUNO)});
    EXPECT_EQ(granted.ana, Texts{"bruno agora pode usar as suas máquinas"});
    EXPECT_EQ(granted.bruno, Texts{"ana deixou você usar as máquinas do lote dele"});
    // The grant is stored as an (owner account, guest account) pair in the world's production
    // permissions. A second toggle of the same pair removes it, leaving the set empty.
    EXPECT_TRUE(server_->world.production.permissions.contains({*slot(ANA).account, *slot(BRUNO).account}));

    const Notices withdrawn = run({toggle(ANA, BRUNO)});
    EXPECT_EQ(withdrawn.ana, Texts{"bruno não pode mais usar as suas máquinas"});
    EXPECT_EQ(withdrawn.bruno, Texts{"ana retirou a sua permissão de usar as máquinas"});
    EXPECT_TRUE(server_->world.production.permissions.empty());
}

struct ToggleCase {
    const char* name;
    std::uint16_t target;
    const char* owner_notice;
};

class ToggleRefusals : public SocialTest, public ::testing::WithParamInterface<ToggleCase> {};

// A refused toggle tells only the owner and adds no permission pair.
TEST_P(ToggleRefusals, TheOwnerLearnsWhy) {
    EXPECT_EQ(run({toggle(ANA, GetParam().target)}).ana, Texts{GetParam().owner_notice});
    EXPECT_TRUE(server_->world.production.permissions.empty());
}

// Ana naming herself gets a notice of its own. A bot, the empty slot 3 and index 512 all get the
// notice that only players can receive permission.
INSTANTIATE_TEST_SUITE_P(Toggles, ToggleRefusals,
                         ::testing::Values(ToggleCase{"OwnSlot", ANA, "Você sempre pode usar as suas máquinas"},
                                           ToggleCase{"ABot", BOT, "Só jogadores podem receber permissão"},
                                           ToggleCase{"AnEmptySlot", EMPTY, "Só jogadores podem receber permissão"},
                                           ToggleCase{"BeyondTheSlots", 512, "Só jogadores podem receber permissão"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ilvo::test
