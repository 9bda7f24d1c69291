/*
 * Checks what build_join_sequence produces for a player who joins. The fixture fills small item,
 * piece and recipe tables and a joiner with a slot, pose, plot, inventory and skills. Each test
 * builds the two message lists, one for the joiner and one for everyone else, and decodes every
 * message back with decode_server_message so whole lists can be compared as values. The tests
 * cover the send order, what the others learn, the one-XP threshold of the offline-training notice
 * and the wording of both notices.
 */
#include "server/connections/join_sequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/server_reader.h"

namespace ilvo {
namespace {

class JoinSequence : public ::testing::Test {
protected:
    JoinSequence() {
        items_.items = {ItemDef{"pedra", "Pedra", 50, 0}, ItemDef{"pa", "Pá", 1, 60}};
        items_.by_id = {{"pedra", 0}, {"pa", 1}};
        pieces_.pieces = {PieceDef{"bau", "Baú", PieceKind::chest, PieceMaterial::wood, 80.0f, 12, {{0, 4}}}};
        pieces_.by_id = {{"bau", 0}};
        recipes_.recipes = {
            RecipeDef{"pa", "Pá", SkillId::carpintaria, 5.0f, 2.0f, std::nullopt, std::nullopt, {{0, 2}}, 1, 1}};
        recipes_.by_id = {{"pa", 0}};
        joiner_.slot = 12;
        joiner_.name = "Joana";
        joiner_.appearance = Appearance{1, 3, {10, 20, 30}, {40, 50, 60}};
        joiner_.pose = MoveState{120.0f, 1.7f, -80.0f, 0.0f};
        joiner_.plot = 5;
        joiner_.inventory = ItemSlots(PLAYER_INVENTORY_SLOTS);
        joiner_.inventory[0] = ItemStack{.item = 1, .qty = 1, .uses = 60, .quality = 50};
        joiner_.skills.training = SkillId::olaria;
        joiner_.skills.skills[1].xp = 60.0f;
    }

    JoinMessages build() const {
        return build_join_sequence(joiner_, JoinWorld{items_, pieces_, recipes_, 286, plot_owners_, players_});
    }

    std::vector<ServerMessage> read_all(const std::vector<Message>& messages) const {
        std::vector<ServerMessage> read;
        for (const Message& m : messages) read.push_back(decode_server_message(m, pieces_));
        return read;
    }

    ItemTable items_;
    PieceTable pieces_;
    RecipeTable recipes_;
    Joiner joiner_;
    // Each pair is a plot and the slot that holds it: plot 2 belongs to slot 3 and plot 7 to slot
    // 40.
    std::vector<PlotOwner> plot_owners_{{2, 3}, {7, 40}};
    // The third field separates the bot "Robô" (1) from the human "Caio" (0). The joiner sees both
    // players, but only the joiner's own info goes to the others.
    std::vector<PlayerInfo> players_{{3, "Robô", 1, Appearance{}}, {40, "Caio", 0, Appearance{2, 0, {}, {}}}};
};

TEST_F(JoinSequence, TheJoinerLearnsTheWorldInSendOrder) {
    joiner_.offline_training = OfflineTrainingGain{SkillId::olaria, 60.0f, 1.0f};
    // The joiner's own plot, 5 for slot 12, is announced after the existing owners. Its notice
    // names "vaga 6", one more than the plot index. The offline-training notice sits between the
    // skill rows and the plot owners.
    const std::vector<ServerMessage> expected{
        Welcome{12, 60, 30, joiner_.pose},
        ItemNames{{"Pedra", "Pá"}},
        PieceCatalog{pieces_},
        RecipeCatalog{recipes_},
        Inventory{joiner_.inventory},
        skill_rows(joiner_.skills),
        Notice{"Treino offline: +60 XP em Olaria (1.0 h)"},
        PlotOwner{2, 3},
        PlotOwner{7, 40},
        PlotOwner{5, 12},
        Notice{"Seu lote foi carregado na vaga 6"},
        players_[0],
        players_[1],
    };
    EXPECT_EQ(read_all(build().to_joiner), expected);
}

TEST_F(JoinSequence, TheOthersLearnOfTheJoinersPlotAndOfAHumanPlayer) {
    // The others get only the joiner's plot owner and a PlayerInfo with bot flag 0, not the
    // catalogues, inventory or notices.
    const std::vector<ServerMessage> expected{
        PlotOwner{5, 12},
        PlayerInfo{12, "Joana", 0, joiner_.appearance},
    };
    EXPECT_EQ(read_all(build().to_others), expected);
}

TEST_F(JoinSequence, OfflineTrainingIsReportedFromOneXp) {
    struct Case {
        const char* what;
        std::optional<OfflineTrainingGain> gain;
        bool reported;
    };
    // 0.99 XP falls short and 1.0 XP is reported. A NaN gain fails every comparison, so it is
    // never reported.
    const Case cases[] = {
        {"no training", std::nullopt, false},
        {"less than 1 XP", OfflineTrainingGain{SkillId::coleta, 0.99f, 0.0165f}, false},
        {"exactly 1 XP", OfflineTrainingGain{SkillId::coleta, 1.0f, 0.0167f}, true},
        {"a NaN gain", OfflineTrainingGain{SkillId::coleta, std::nanf(""), 1.0f}, false},
    };
    for (const Case& c : cases) {
        joiner_.offline_training = c.gain;
        const std::vector<Message> messages = build().to_joiner;
        // Welcome, three catalogues, inventory and skills come first.
        const bool notice_follows_skills = messages.at(6)[0] == tag_byte(ServerMsg::Notice);
        EXPECT_EQ(notice_follows_skills, c.reported) << c.what;
    }
}

TEST(JoinTexts, OfflineTrainingAndPlotNotices) {
    EXPECT_EQ(offline_training_text({SkillId::carpintaria, 480.0f, 8.0f}),
              "Treino offline: +480 XP em Carpintaria (8.0 h)");
    // The XP is rounded to a whole number (75.6 gives 76) and the hours to one decimal (1.26 gives
    // 1.3).
    EXPECT_EQ(offline_training_text({SkillId::coleta, 75.6f, 1.26f}), "Treino offline: +76 XP em Coleta (1.3 h)");
    // Plot indices start at 0, but the text counts vagas from 1.
    EXPECT_EQ(plot_loaded_text(0), "Seu lote foi carregado na vaga 1");
    EXPECT_EQ(plot_loaded_text(215), "Seu lote foi carregado na vaga 216");
}

}  // namespace
}  // namespace ilvo
