/*
 * Tests how notices are classified as warnings, kept and drawn in the HUD. Server notices pass
 * through the full server-message handler, which trims the list on arrival. draw_notices only
 * reads the list, so a list filled directly can stay longer than six until the next server notice.
 * Each drawn line gives a shadow text offset by one pixel, then the text itself, so expected text
 * counts are twice the line count.
 */
#include "hud/notices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "hud_fixture.h"
#include "protocol/server_messages.h"
#include "session/message_handling.h"

namespace ilvo {
namespace {

using namespace test;
using ::testing::ElementsAre;

// Matching goes by exact wording: a leading space or a lower-case first letter loses the warning,
// and extra words after a matched phrase keep it. The two "Construído" lines differ only in what
// follows the colon, yet they classify differently.
TEST(ClassifyNotice, RefusalsAndFailuresByTheirWording) {
    const struct {
        const char* text;
        bool warning;
    } cases[] = {
        {"Longe demais", true},
        {"Faltam: 2 Pedra", true},
        {"Só o dono pode abrir este baú", true},
        {"Lote vago", true},
        {"Lote vago qualquer coisa", true},
        {" Lote vago", false},
        {"Saída cheia", true},
        {"Trabalho interrompido: você se moveu", true},
        {"Esse mestre não está por perto", true},
        {"Inventário cheio", true},
        {"Pedido inválido", true},
        {"A picareta quebrou", true},
        {"Tábua: isso se faz numa máquina", true},
        {"Construído: Piso de pedra (qualidade 57)", false},
        {"Construído: Baú cheio de coisas (qualidade 57)", true},
        {"+3 Pedra (qualidade 40)", false},
        {"longe demais", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_notice(c.text), c.warning) << '"' << c.text << '"';
}

class Notices : public HudTest {
protected:
    // Encodes the notice as a tagged server message and passes it to the handler that live traffic
    // uses, so the trimming done on arrival is exercised too.
    void notice_from_server(const std::string& text) {
        handle_server_message(state(), encode_tagged(Notice{text}), session.world());
    }
    void wait(double seconds) {
        // duration_cast truncates any fraction finer than one tick of Duration.
        session.clock().advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    }
    void draw_notices_only() {
        // Clearing first leaves only this call's notice output in texts().
        batch.clear();
        draw_notices(batch, atlas, state().notices, state().clock());
    }
};

TEST_F(Notices, SevenKeepTheSixNewestOldestOnTop) {
    for (int i = 1; i <= 7; ++i) notice_from_server("aviso " + std::to_string(i));
    draw_notices_only();
    // Seven arrivals keep six lines because the first notice has been dropped; two texts per line
    // give 12.
    ASSERT_EQ(texts().size(), 12u);
    float y = 24.0f;
    // Lines step down 27.3 px from y = 24, so line k shows notice k + 2, with the oldest at the
    // top; the shadow sits at (+1, +1) in black at alpha 204.
    for (int line = 0; line < 6; ++line, y += 27.3f) {
        const std::string text = "aviso " + std::to_string(line + 2);
        EXPECT_EQ(texts()[2 * line], (DrawnText{text, 25.0f, y + 1.0f, TEXT_NORMAL, rgba(0, 0, 0, 204)}));
        EXPECT_EQ(texts()[2 * line + 1], (DrawnText{text, 24.0f, y, TEXT_NORMAL, rgba(235, 235, 230, 255)}));
    }
}

TEST_F(Notices, FadeInTheFifthSecondThenTakeNoLine) {
    notice_from_server("Longe demais");
    wait(0.5);
    notice_from_server("Olá");
    wait(4.0);  // 4.5 s and 4.0 s old
    draw_notices_only();
    // At 4.5 s the warning is halfway through its last second, giving text alpha 127 and shadow
    // alpha 101 where full opacity is 255 and 204. It is drawn in the warning red, while the
    // notice that is 4.0 s old is still fully opaque.
    EXPECT_THAT(texts(), ElementsAre(DrawnText{"Longe demais", 25.0f, 25.0f, TEXT_NORMAL, rgba(0, 0, 0, 101)},
                                     DrawnText{"Longe demais", 24.0f, 24.0f, TEXT_NORMAL, rgba(235, 90, 80, 127)},
                                     DrawnText{"Olá", 25.0f, 24.0f + 27.3f + 1.0f, TEXT_NORMAL, rgba(0, 0, 0, 204)},
                                     DrawnText{"Olá", 24.0f, 24.0f + 27.3f, TEXT_NORMAL, rgba(235, 235, 230, 255)}));
    wait(0.5);  // exactly 5 s
    draw_notices_only();
    // At exactly five seconds the alpha reaches zero, but the notice still holds the top line.
    EXPECT_EQ(texts()[1], (DrawnText{"Longe demais", 24.0f, 24.0f, TEXT_NORMAL, rgba(235, 90, 80, 0)}));
    wait(0.001);
    draw_notices_only();
    EXPECT_THAT(texts(), ElementsAre(DrawnText{"Olá", 25.0f, 25.0f, TEXT_NORMAL, rgba(0, 0, 0, 101)},
                                     DrawnText{"Olá", 24.0f, 24.0f, TEXT_NORMAL, rgba(235, 235, 230, 127)}))
        << "the next notice moves up";
    EXPECT_EQ(state().notices.size(), 2u) << "drawing leaves the list alone";
}

TEST_F(Notices, LocalNoticesAreTrimmedOnlyByTheNextServerNotice) {
    for (int i = 0; i < 8; ++i)
        state().notices.push_back(NoticeEntry{"Só dá para construir no seu lote", state().clock()});
    draw_notices_only();
    EXPECT_EQ(texts().size(), 16u) << "eight lines";
    notice_from_server("Olá");
    // One server notice trims the nine entries to the six newest, ending with the new one.
    EXPECT_EQ(state().notices.size(), 6u);
    EXPECT_EQ(state().notices.back().text, "Olá");
}

}  // namespace
}  // namespace ilvo
