/*
 * Stores the player's chosen offline-training skill, or none, marks the skills as due to the
 * client, and replies with the choice's notice.
 */
#include "server/requests/offline_training.h"

#include <fmt/format.h>

#include "server/player_slot.h"
#include "server/requests/replies.h"

namespace ilvo {

std::string offline_training_choice_text(std::optional<SkillId> skill) {
    if (!skill) return "Treino offline desligado";
    // The float hour limit formats without decimals here, so 8.0f prints as 8.
    return fmt::format("Treino offline: {} (até {} h enquanto você estiver fora)",
                       SKILL_TABLE[static_cast<std::size_t>(*skill)].name, OFFLINE_TRAINING_MAX_HOURS);
}

void set_offline_training(Server& server, PlayerSlot& slot, std::optional<SkillId> skill) {
    slot.skills.training = skill;
    slot.skills_changed = true;
    send_inventory_and_notice(server, slot, offline_training_choice_text(skill));
}

}  // namespace ilvo
