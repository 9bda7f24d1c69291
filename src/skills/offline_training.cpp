/*
 * Turns a player's chosen offline skill into a notice text, and works out and pays the XP earned
 * while logged out. offline_training_gain measures the absence and caps it. apply_offline_training
 * then adds the result to a copy of the skill set.
 */
#include "skills/offline_training.h"

#include <fmt/format.h>

#include <algorithm>

namespace ilvo {
namespace {

constexpr float SECONDS_PER_HOUR = 3600.0f;

}  // namespace

std::string offline_training_choice_text(std::optional<SkillId> skill) {
    if (!skill) return "Treino offline desligado";
    return fmt::format("Treino offline: {} (até {} h enquanto você estiver fora)",
                       SKILL_TABLE[static_cast<std::size_t>(*skill)].name, OFFLINE_TRAINING_MAX_HOURS);
}

std::optional<OfflineTrainingGain> offline_training_gain(const SkillSet& skills,
                                                         std::optional<std::int64_t> last_logout, std::int64_t now) {
    // Without a logout time or a chosen skill there is nothing to pay.
    if (!last_logout || !skills.training) return std::nullopt;
    // A logout time later than now counts as no absence.
    const float away = static_cast<float>(std::max<std::int64_t>(now - *last_logout, 0));
    // 10800 s away gives 3 h and 180 XP. 20 h away is capped at 8 h, which gives 480 XP.
    const float hours = std::min(away / SECONDS_PER_HOUR, OFFLINE_TRAINING_MAX_HOURS);
    return OfflineTrainingGain{*skills.training, hours * OFFLINE_TRAINING_XP_PER_HOUR, hours};
}

SkillSet apply_offline_training(const SkillSet& skills, const OfflineTrainingGain& gain, std::int64_t now) {
    SkillSet trained = skills;
    // A zero gain returns the copy untouched, so last_used does not move.
    if (gain.xp <= 0.0f) return trained;
    SkillProgress& progress = trained.skills[static_cast<std::size_t>(gain.skill)];
    progress.xp += gain.xp;
    progress.peak = std::max(progress.peak, progress.xp);
    progress.last_used = now;
    return trained;
}

}  // namespace ilvo
