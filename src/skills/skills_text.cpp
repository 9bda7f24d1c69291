/*
 * Writes and reads the plain-text form of a skill set. Encoding starts with an optional first line
 * and adds one "key xp peak last_used" line per skill. Parsing reads the same lines back, skipping
 * anything it cannot read, so the output of encode_skill_set_text parses into the same counters.
 */
#include "skills/skills_text.h"

#include "common/decimal_text.h"
#include "common/utf8_text.h"

#include <fmt/format.h>

#include <vector>

namespace ilvo {

std::string encode_skills_text(std::optional<std::string_view> first_line,
                               const std::array<SkillProgress, SKILL_COUNT>& skills) {
    // first_line is copied as given, so it must already end in a line feed.
    std::string text(first_line.value_or(""));
    for (std::size_t i = 0; i < SKILL_COUNT; ++i) {
        const SkillProgress& skill = skills[i];
        // Written this way, a NaN peak is skipped as well as a zero one.
        if (!(skill.peak > 0.0f)) continue;
        text += fmt::format("{} {} {} {}\n", SKILL_TABLE[i].key, shortest_decimal(skill.xp),
                            shortest_decimal(skill.peak), skill.last_used);
    }
    return text;
}

std::string encode_skill_set_text(const SkillSet& skills) {
    return encode_skills_text(fmt::format("checked {}\n", skills.checked), skills.skills);
}

SkillSet parse_skills(std::string_view text, std::optional<std::string_view> offline_skill,
                      std::int64_t default_checked) {
    SkillSet set;
    // An unknown skill name leaves training empty.
    if (offline_skill) set.training = find_skill(*offline_skill);
    set.checked = default_checked;
    // Lines are read in order, so a later line for the same skill, or a later checked line,
    // overrides an earlier one.
    for (const std::string_view line : split_lines(text)) {
        const std::vector<std::string_view> fields = split_white_space(line);
        if (fields.size() == 2 && fields[0] == "checked") {
            set.checked = parse_decimal<std::int64_t>(fields[1]).value_or(default_checked);
        } else if (fields.size() == 4) {
            const std::optional<SkillId> skill = find_skill(fields[0]);
            const std::optional<float> xp = parse_float(fields[1]);
            const std::optional<float> peak = parse_float(fields[2]);
            const std::optional<std::int64_t> last_used = parse_decimal<std::int64_t>(fields[3]);
            // One unreadable field drops the whole line, and that skill stays at zero progress.
            if (!skill || !xp || !peak || !last_used) continue;
            set.skills[static_cast<std::size_t>(*skill)] = SkillProgress{*last_used, *xp, *peak};
        }
    }
    return set;
}

}  // namespace ilvo
