#pragma once
// The stored text of a skill set: "checked {}" and one line per skill that
// has ever had XP: "key xp peak last_used".

#include "skills/skill_set.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ilvo {

// `first_line` is a finished line with its line feed (the server gives
// "checked {}"); a skill whose peak is not above 0 has no line.
std::string encode_skills_text(std::optional<std::string_view> first_line,
                               const std::array<SkillProgress, SKILL_COUNT>& skills);

// The whole stored text of a skill set: "checked {}" with its check time,
// then its skill lines.
std::string encode_skill_set_text(const SkillSet& skills);

// Never fails and prints nothing: lines that do not read are ignored.
// `checked` is `default_checked` unless a "checked" line gives it.
SkillSet parse_skills(std::string_view text, std::optional<std::string_view> offline_skill,
                      std::int64_t default_checked);

}  // namespace ilvo
