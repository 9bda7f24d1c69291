#pragma once
// The skill a player chooses to train while away, and what the absence earns
// at the next login: the server pays it, the skills panel tells its limit.

#include <cstdint>
#include <optional>
#include <string>

#include "skills/skill_set.h"

namespace ilvo {

// The most hours of absence that training counts.
constexpr float OFFLINE_TRAINING_MAX_HOURS = 8.0f;
constexpr float OFFLINE_TRAINING_XP_PER_HOUR = 60.0f;

// What offline training gave since the last logout.
struct OfflineTrainingGain {
    SkillId skill = SkillId::coleta;
    float xp = 0.0f;
    float hours = 0.0f;
};

// "Treino offline: {} (até {} h enquanto você estiver fora)", or
// "Treino offline desligado" for none.
std::string offline_training_choice_text(std::optional<SkillId> skill);

// Offline training earned since the last logout: at most 8 hours of 60 XP
// for the chosen skill. None without a chosen skill or a logout time.
std::optional<OfflineTrainingGain> offline_training_gain(const SkillSet& skills,
                                                         std::optional<std::int64_t> last_logout, std::int64_t now);

// The skill set with the gain added: XP, peak and the skill's last use.
SkillSet apply_offline_training(const SkillSet& skills, const OfflineTrainingGain& gain, std::int64_t now);

}  // namespace ilvo
