#pragma once
// Requests that concern two players, queued while the requests of a tick are
// handled and run after all of them: lessons from a master to a pupil close
// by, and an owner letting another player use its kilns.

#include <cstdint>
#include <vector>

#include "server/tick/server_clock.h"
#include "skills/skill_set.h"

namespace ilvo {

struct Server;
struct Tick;

enum class SocialKind : std::uint16_t { offer_lesson = 0, accept_lesson = 1, toggle_permission = 2 };

struct SocialAction {
    std::uint16_t actor = 0;  // the sender's slot
    SocialKind kind = SocialKind::offer_lesson;
    std::uint16_t target = 0;  // the pupil or guest slot; 0 for an acceptance

    bool operator==(const SocialAction&) const = default;
};

// A master's pending offer, held by the pupil. The master's account is kept
// beside its slot: a slot that changes hands before the offer is accepted
// makes the offer expire, not its new holder the master.
struct LessonOffer {
    SkillId skill = SkillId::coleta;
    float xp = 0.0f;  // shown in the offer only
    std::uint16_t master_slot = 0;
    std::int64_t master_account = 0;
    Instant expiry{};
};

// Runs the tick's queue in order; every reply is a Notice.
void run_social_actions(Server& server, Tick& tick);

}  // namespace ilvo
