/*
 * Lessons go through the pupil's slot. offer_lesson checks the pupil slot, the reach and that the
 * master has something to teach, stores a LessonOffer in the pupil's slot and tells both players.
 * accept_lesson reads that offer back, checks that the same account still holds the master's slot,
 * the expiry, the pupil's rest and the reach, then recomputes the XP from both players' current
 * skills and adds it to the pupil.
 */
#include "server/requests/lessons.h"

#include <string_view>

#include <fmt/format.h>

#include "server/replies.h"
#include "server/requests/slot_actor.h"
#include "server/server.h"

namespace ilvo {
namespace {

std::string_view skill_name(SkillId skill) { return SKILL_TABLE[static_cast<std::size_t>(skill)].name; }

bool within_lesson_reach(const PlayerSlot& a, const PlayerSlot& b) {
    return distance(feet_of(a), feet_of(b)) <= LESSON_REACH;
}

}  // namespace

void offer_lesson(Server& server, std::uint16_t master, std::uint16_t pupil, Instant now) {
    Players& players = server.players;
    PlayerSlot& teacher = players.slots[master];
    // An empty master slot gets no reply, since there is nobody to tell.
    if (!teacher.occupied()) return;
    // Only the pupil index comes from the request, so only it is bounds-checked here.
    if (pupil >= players.slots.size() || pupil == master || !players.slots[pupil].occupied() ||
        !players.slots[pupil].account) {
        return send_notice(server, teacher, "Ninguém para ensinar aqui");
    }
    PlayerSlot& learner = players.slots[pupil];
    if (!within_lesson_reach(teacher, learner)) return send_notice(server, teacher, "Longe demais para ensinar");
    const std::optional<Lesson> lesson = pick_lesson(learner.skills, teacher.skills);
    if (!lesson) {
        return send_notice(server, teacher,
                           fmt::format("Você não é mestre em nada que {} ainda não saiba", players.names[pupil]));
    }
    // A new offer overwrites any pending one; the pupil holds at most one.
    learner.lesson_offer =
        LessonOffer{lesson->skill, lesson->xp, master, teacher.account.value_or(0), now + LESSON_OFFER_LIFETIME};
    send_notice(server, learner,
                fmt::format("{} oferece uma aula de {} (+{:.0f} XP) — aperte Y para aceitar", players.names[master],
                            skill_name(lesson->skill), lesson->xp));
    send_notice(server, teacher,
                fmt::format("Aula de {} oferecida a {}", skill_name(lesson->skill), players.names[pupil]));
}

void accept_lesson(Server& server, std::uint16_t pupil, Instant now, std::int64_t unix_time) {
    Players& players = server.players;
    PlayerSlot& learner = players.slots[pupil];
    if (!learner.occupied() || !learner.lesson_offer) return;
    // A copy, because the offer is reset before its fields are used in the notices.
    const LessonOffer offer = *learner.lesson_offer;
    const PlayerSlot& teacher = players.slots[offer.master_slot];
    // Another player in the master's slot is not the master.
    if (!teacher.occupied() || teacher.account != offer.master_account || offer.expiry < now) {
        return send_notice(server, learner, "A oferta de aula expirou");
    }
    if (now < learner.lesson_rest) {
        return send_notice(server, learner, "Já teve uma aula agora há pouco: descanse um pouco");
    }
    if (!within_lesson_reach(learner, teacher)) return send_notice(server, learner, "Longe demais do mestre");

    const std::size_t skill = static_cast<std::size_t>(offer.skill);
    // The XP is recomputed from current skills and may differ from the amount shown in the offer.
    const std::optional<float> amount = lesson_xp(learner.skills.skills[skill].xp, teacher.skills.skills[skill].xp);
    if (!amount) return send_notice(server, learner, "Esse mestre já não tem o que ensinar");
    // The offer is cleared only here: every failed check above leaves it pending, so the pupil can
    // retry, for example after walking closer.
    learner.lesson_offer.reset();
    learner.skills = add_xp(learner.skills, offer.skill, *amount, unix_time);
    learner.skills_changed = true;
    // The rest counts from this acceptance, so another lesson is possible only LESSON_REST later.
    learner.lesson_rest = now + LESSON_REST;
    send_notice(server, learner,
                fmt::format("Aula de {} com {}: +{:.0f} XP", skill_name(offer.skill), players.names[offer.master_slot],
                            *amount));
    send_notice(server, teacher, fmt::format("{} aprendeu {} com você", players.names[pupil], skill_name(offer.skill)));
}

}  // namespace ilvo
