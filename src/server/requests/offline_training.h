#pragma once
// The skill a player chooses to train while away; the award itself is paid
// at the next login.

#include <optional>
#include <string>

#include "skills/skill_set.h"

namespace ilvo {

struct Server;
struct PlayerSlot;

// The most hours of absence that training counts.
constexpr float OFFLINE_TRAINING_MAX_HOURS = 8.0f;

// "Treino offline: {} (até {} h enquanto você estiver fora)", or
// "Treino offline desligado" for none.
std::string offline_training_choice_text(std::optional<SkillId> skill);

// Keeps the choice, marks the skills due to the client and answers with the
// inventory and the choice's notice.
void set_offline_training(Server& server, PlayerSlot& slot, std::optional<SkillId> skill);

}  // namespace ilvo
