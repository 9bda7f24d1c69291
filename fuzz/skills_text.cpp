// The stored skills text as a login reads it back: the input's first line is
// the stored offline-training key, the rest the skills text. Besides memory
// safety: the set read, written out again, reads back as the same text.

#include "skills/skills_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    const std::optional<std::string_view> key =
        line_end == std::string_view::npos ? std::nullopt : std::optional(input.substr(0, line_end));
    const std::string_view text = line_end == std::string_view::npos ? input : input.substr(line_end + 1);

    const ilvo::SkillSet read = ilvo::parse_skills(text, key, 1700000000);
    const std::string stored = ilvo::encode_skill_set_text(read);
    const ilvo::SkillSet again = ilvo::parse_skills(stored, key, 0);
    if (ilvo::encode_skill_set_text(again) != stored) __builtin_trap();
    if (again.training != read.training) __builtin_trap();
    return 0;
}
