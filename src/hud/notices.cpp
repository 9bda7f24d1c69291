/*
 * Lists the unexpired notices top-left, one line every 27.3 pixels. Each notice is drawn twice,
 * first a black shadow one pixel down and right, then the text. Both share an alpha that falls
 * from 255 to 0 over the notice's last second. The text is red when classify_notice matches a
 * warning opening or word, otherwise near-white.
 */
#include "hud/notices.h"

#include <algorithm>
#include <array>

#include "renderer/hud_vertex.h"

namespace ilvo {
namespace {

// Matched as exact prefixes, so case and accents must agree.
constexpr std::array<std::string_view, 22> WARNING_OPENINGS = {
    "Longe",       "Falta",        "Precisa",   "Só",           "Já",       "Remova",
    "Esvazie",     "Tem alguém",   "O baú",     "Para reparar", "Ninguém",  "Esta máquina",
    "O forno",     "A máquina",    "A oferta",  "Esse mestre",  "Você não", "Trabalho interrompido",
    "Saída cheia", "Este recurso", "Este item", "Lote vago",
};

// Matched anywhere in the text; "inválid" is a stem that catches every ending of the word.
constexpr std::array<std::string_view, 4> WARNING_WORDS = {"cheio", "inválid", "quebrou", "isso se faz"};

constexpr float NOTICE_TOP = 24.0f;
constexpr float NOTICE_LEFT = 24.0f;
constexpr float NOTICE_LINE = 27.3f;
constexpr float SHADOW_SHARE = 0.8f;

}  // namespace

bool classify_notice(std::string_view text) {
    const auto opens = [text](std::string_view opening) { return text.starts_with(opening); };
    const auto holds = [text](std::string_view word) { return text.find(word) != std::string_view::npos; };
    return std::ranges::any_of(WARNING_OPENINGS, opens) || std::ranges::any_of(WARNING_WORDS, holds);
}

void draw_notices(UiBatch& batch, const GlyphAtlas& atlas, const std::deque<NoticeEntry>& notices, Duration now) {
    float y = NOTICE_TOP;
    for (const NoticeEntry& notice : notices) {
        const double age = seconds_between(notice.arrival, now);
        // Expired entries are skipped without advancing y, so newer notices move up into the gap.
        if (age > NOTICE_SECONDS) continue;
        // fade = min(5 − age, 1): at age 4.5 it is 0.5, giving alpha 127; any age up to 4 gives
        // 255.
        const double fade = std::clamp(NOTICE_SECONDS - age, 0.0, 1.0);
        const auto alpha = static_cast<std::uint8_t>(std::clamp(fade * 255.0, 0.0, 255.0));
        // The shadow gets 80 percent of the text's alpha: 255 becomes 204.
        const auto shadow_alpha = static_cast<std::uint8_t>(static_cast<float>(alpha) * SHADOW_SHARE);
        const std::uint32_t colour =
            classify_notice(notice.text) ? rgba(235, 90, 80, alpha) : rgba(235, 235, 230, alpha);
        push_text(batch, atlas, NOTICE_LEFT + 1.0f, y + 1.0f, TEXT_NORMAL, notice.text, rgba(0, 0, 0, shadow_alpha));
        push_text(batch, atlas, NOTICE_LEFT, y, TEXT_NORMAL, notice.text, colour);
        y += NOTICE_LINE;
    }
}

}  // namespace ilvo
