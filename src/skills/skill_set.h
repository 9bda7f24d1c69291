#pragma once
// A player's four skills: XP grows with use and decays after three idle days,
// never below half the highest XP reached.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ilvo {

enum class SkillId : std::uint8_t { coleta = 0, olaria = 1, alvenaria = 2, carpintaria = 3 };

constexpr std::size_t SKILL_COUNT = 4;

struct SkillInfo {
    std::string_view key;   // stored text and recipes.toml
    std::string_view name;  // messages and notices
};

constexpr std::array<SkillInfo, SKILL_COUNT> SKILL_TABLE = {{
    {"coleta", "Coleta"},
    {"olaria", "Olaria"},
    {"alvenaria", "Alvenaria"},
    {"carpintaria", "Carpintaria"},
}};

// Decay starts this long after a skill's last use.
constexpr std::int64_t SKILL_DECAY_GRACE = 259200;
constexpr std::int64_t SECONDS_PER_DAY = 86400;

struct SkillProgress {
    std::int64_t last_used = 0;  // UNIX seconds; 0 when never used
    float xp = 0.0f;
    float peak = 0.0f;  // highest xp reached

    bool operator==(const SkillProgress&) const = default;
};

struct SkillSet {
    std::optional<SkillId> training;                // skill trained while offline
    std::array<SkillProgress, SKILL_COUNT> skills;  // in SkillId order
    std::int64_t checked = 0;                       // decay has been applied up to this time

    bool operator==(const SkillSet&) const = default;
};

// What a master can teach a pupil.
struct Lesson {
    SkillId skill = SkillId::coleta;
    float xp = 0.0f;

    bool operator==(const Lesson&) const = default;
};

// Exact, case-sensitive match of a key of SKILL_TABLE.
std::optional<SkillId> find_skill(std::string_view key);
std::string_view skill_key(SkillId skill);

// 10 × log2(max(xp, 0) / 200 + 1), without upper bound.
float skill_level(float xp);

// level / (30 + level): 0 at level 0, 0.5 at level 30, toward 1 beyond.
float skill_efficacy(float level);

// What a product's quality is multiplied by, from its maker's efficacy
// level / (30 + level): 0.3 × efficacy + 0.85, so 0.85 at level 0 and 1.0 at
// level 30. Every rule that makes something uses this one factor; a kiln
// keeps its operator's efficacy rather than the level.
float efficacy_quality_factor(float efficacy);
float quality_factor(float level);

// Each operation returns a new set and leaves its input unchanged.
SkillSet add_xp(const SkillSet& set, SkillId skill, float amount, std::int64_t now);
SkillSet apply_skill_decay(const SkillSet& set, std::int64_t now);
// What a lesson in one skill gives: 8 % of the gap in XP, at most 400; none
// unless the master stands at least 10 levels above the pupil.
std::optional<float> lesson_xp(float pupil_xp, float master_xp);
std::optional<Lesson> pick_lesson(const SkillSet& pupil, const SkillSet& master);

}  // namespace ilvo
