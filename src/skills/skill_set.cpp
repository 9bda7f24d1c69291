/*
 * Keeps skill XP with its peak and last use. It turns XP into level, efficacy and a quality
 * factor, decays idle skills toward half their peak, and picks what a master can teach. Every
 * operation copies the set it is given.
 */
#include "skills/skill_set.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ilvo {
namespace {

// Overflow needs both operands to share a sign, so b's sign picks the bound the sum sticks at.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

SkillProgress decay_skill(SkillProgress skill, std::int64_t checked, std::int64_t now) {
    // Decay starts at whichever is later, the end of the grace period or the last check, so time
    // already decayed is not counted twice.
    const std::int64_t start = std::max(saturating_add(skill.last_used, SKILL_DECAY_GRACE), checked);
    const float floor = 0.5f * skill.peak;
    if (now <= start || skill.xp <= floor) return skill;
    // now > start, so the difference fits 64 unsigned bits exactly.
    const std::uint64_t elapsed = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(start);
    const double days = static_cast<double>(elapsed) / static_cast<double>(SECONDS_PER_DAY);
    // XP keeps 99 % per elapsed day, compounding. Ten days give 0.99^10 ≈ 0.904, so 1000 XP with a
    // peak of 1000 becomes about 904.
    const auto factor = static_cast<float>(std::pow(0.99, days));
    skill.xp = std::fmax(skill.xp * factor, floor);
    return skill;
}

}  // namespace

std::optional<SkillId> find_skill(std::string_view key) {
    for (std::size_t i = 0; i < SKILL_COUNT; ++i) {
        if (SKILL_TABLE[i].key == key) return static_cast<SkillId>(i);
    }
    return std::nullopt;
}

std::string_view skill_key(SkillId skill) { return SKILL_TABLE[static_cast<std::size_t>(skill)].key; }

// 0 XP gives level 0, 200 XP level 10 and 600 XP level 20. Negative XP counts as 0.
float skill_level(float xp) { return 10.0f * std::log2(std::fmax(xp, 0.0f) / 200.0f + 1.0f); }

float skill_efficacy(float level) { return level / (30.0f + level); }

float efficacy_quality_factor(float efficacy) { return 0.3f * efficacy + 0.85f; }

float quality_factor(float level) { return efficacy_quality_factor(skill_efficacy(level)); }

SkillSet add_xp(const SkillSet& set, SkillId skill, float amount, std::int64_t now) {
    SkillSet result = set;
    SkillProgress& progress = result.skills[static_cast<std::size_t>(skill)];
    // A negative amount adds nothing, but last_used is still set to now.
    progress.xp = progress.xp + std::fmax(amount, 0.0f);
    progress.peak = std::fmax(progress.peak, progress.xp);
    progress.last_used = now;
    return result;
}

SkillSet apply_skill_decay(const SkillSet& set, std::int64_t now) {
    SkillSet result = set;
    for (SkillProgress& skill : result.skills) {
        // Each skill is measured from the input's check time, and only then does checked become
        // now.
        skill = decay_skill(skill, set.checked, now);
    }
    result.checked = now;
    return result;
}

std::optional<float> lesson_xp(float pupil_xp, float master_xp) {
    if (skill_level(pupil_xp) + 10.0f > skill_level(master_xp)) return std::nullopt;
    // A pupil at 200 XP (level 10) and a master at 600 XP (level 20) qualify exactly: 0.08 × 400
    // gives 32 XP. The cap of 400 applies once the gap reaches 5000.
    return std::fmin((master_xp - pupil_xp) * 0.08f, 400.0f);
}

std::optional<Lesson> pick_lesson(const SkillSet& pupil, const SkillSet& master) {
    std::optional<Lesson> best;
    for (std::size_t i = 0; i < SKILL_COUNT; ++i) {
        const std::optional<float> amount = lesson_xp(pupil.skills[i].xp, master.skills[i].xp);
        if (!amount) continue;
        // Among equal amounts the later skill wins.
        if (!best || *amount >= best->xp) best = Lesson{static_cast<SkillId>(i), *amount};
    }
    return best;
}

}  // namespace ilvo
