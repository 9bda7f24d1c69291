#pragma once
// A player's four skills: XP grows with use and decays after three idle days,
// never below half the highest XP reached.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ilvo {

enum class SkillId : std::uint8_t { coleta = 0, olaria = 1, alvenaria = 2, carpintaria = 3 };

constexpr std::size_t SKILL_COUNT = 4;

struct SkillProgress {
    std::int64_t last_used = 0;  // UNIX seconds; 0 when never used
    float xp = 0.0f;
    float peak = 0.0f;           // highest xp reached

    bool operator==(const SkillProgress&) const = default;
};

struct SkillSet {
    std::optional<SkillId> training;               // skill trained while offline
    std::array<SkillProgress, SKILL_COUNT> skills;  // in SkillId order
    std::int64_t checked = 0;                       // decay has been applied up to this time

    bool operator==(const SkillSet&) const = default;
};

}  // namespace ilvo
