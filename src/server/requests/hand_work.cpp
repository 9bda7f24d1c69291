/*
 * Crafting by hand runs as a job stored in the player's slot. handle_craft_request checks the
 * recipe and its materials, then stores a fresh HandWorkJob, or clears the running job when the
 * count is 0. run_hand_work advances every active human job once per tick. advance_job ends the
 * job when the feet leave the start's reach, counts the timer down, asks the world's crafting rule
 * for one unit when it runs out, and rearms the timer while units remain and the recipe still
 * checks. Every change of the job reaches the client as a craft status, where nullopt means no
 * job.
 */
#include "server/requests/hand_work.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "game/hand_crafting.h"
#include "protocol/server_messages.h"
#include "server/replies.h"
#include "server/requests/slot_actor.h"
#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {
namespace {

// One tick of the 60 Hz loop, in seconds.
constexpr float HAND_WORK_STEP = 1.0f / 60.0f;

void send_craft_status(Server& server, const PlayerSlot& slot, const std::optional<CraftJobStatus>& job) {
    send_to_player(server, slot, encode_craft_status(job));
}

CraftJobStatus job_status(const HandWorkJob& job) {
    return CraftJobStatus{job.recipe, job.remaining, job.total, job.count};
}

void stop_job(Server& server, PlayerSlot& slot) {
    slot.hand_work.active = false;
    send_craft_status(server, slot, std::nullopt);
}

// One unit when the timer has run out, then whether another follows.
void advance_job(Server& server, PlayerSlot& slot, std::int64_t now) {
    HandWorkJob& job = slot.hand_work;
    // The reach is checked before the timer moves, so walking away ends the job at once and loses
    // the time already spent on the unit.
    if (distance(feet_of(slot), job.start) > HAND_WORK_REACH) {
        stop_job(server, slot);
        send_notice(server, slot, "Trabalho interrompido: você se afastou");
        return;
    }
    // At one step per call, a 7.5 s unit runs out after about 450 ticks.
    job.remaining -= HAND_WORK_STEP;
    if (job.remaining > 0.0f) return;

    Result<CraftOutcome> made = craft_request(server.world, actor_of(slot), job.recipe, now);
    if (made) {
        // The notice text is taken before the outcome is moved into the slot.
        const std::string text = made->notice.value_or(std::string());
        keep_player_change(slot, std::move(*made));
        send_inventory_and_notice(server, slot, text);
    } else {
        send_notice(server, slot, made.error());
    }

    // A failed unit still counts; what is missing for the next is not told.
    const Result<const RecipeDef*> next = check_recipe_request(server.world, actor_of(slot), job.recipe);
    // A count below 2 means the unit just made was the last one: a count of 1 stops, and a count
    // of 3 goes on with 2.
    if (!next || job.count < 2) return stop_job(server, slot);
    // The time is recomputed from the checked recipe and the current skills, so XP this unit gave
    // can shorten the next.
    job.total = hand_work_duration(**next, slot.skills);
    job.remaining = job.total;
    job.count -= 1;
    send_craft_status(server, slot, job_status(job));
}

}  // namespace

float hand_work_duration(const RecipeDef& recipe, const SkillSet& skills) {
    // Station recipes ignore skill.
    if (recipe.station) return recipe.seconds;
    const float level = skill_level(skills.skills[static_cast<std::size_t>(recipe.skill)].xp);
    // Level 0 keeps the full time, and level 30 gives 1 − 0.5·30/60 = 0.75, so a 10 s recipe takes
    // 7.5 s. The factor only approaches 0.5.
    return recipe.seconds * (1.0f - 0.5f * level / (level + 30.0f));
}

void handle_craft_request(Server& server, PlayerSlot& slot, const CraftRequest& request) {
    if (request.quantity == 0) {
        // A stop with no job running is silent.
        if (!slot.hand_work.active) return;
        stop_job(server, slot);
        send_inventory_and_notice(server, slot, "Trabalho interrompido");
        return;
    }
    const std::vector<RecipeDef>& recipes = server.world.production.recipes.recipes;
    // The recipe is an index into the catalogue, checked before use.
    if (request.recipe >= recipes.size()) return send_notice(server, slot, "Receita desconhecida");
    const RecipeDef& recipe = recipes[request.recipe];
    // A text here names what is missing, and no job starts.
    if (const std::optional<std::string> missing = requirement_text(server.world, recipe, slot.inventory)) {
        return send_notice(server, slot, *missing);
    }
    const float duration = hand_work_duration(recipe, slot.skills);
    // Any running job is replaced outright, and the count is capped at MAX_HAND_WORK_COUNT.
    slot.hand_work = HandWorkJob{true,          duration,       duration,
                                 feet_of(slot), request.recipe, std::min(request.quantity, MAX_HAND_WORK_COUNT)};
    send_craft_status(server, slot, job_status(slot.hand_work));
    send_notice(server, slot, fmt::format("{}…", recipe.name));
}

void run_hand_work(Server& server, const Tick& tick) {
    for (PlayerSlot& slot : server.players.slots) {
        // Bots' slots are skipped even when they hold a job.
        if (slot.occupant.kind == OccupantKind::human && slot.hand_work.active)
            advance_job(server, slot, tick.unix_time);
    }
}

}  // namespace ilvo
