/*
 * Tests of the text form of skills. encode_skills_text writes an optional first line verbatim,
 * then one "key xp peak last-use" line per skill in table order, leaving out any skill whose peak
 * is 0. parse_skills reads that text back into a SkillSet whose checked time starts at the given
 * default and whose training skill comes from a separate key. Lines that fail to read are dropped
 * with no console output, and text written by the encoder must read back to the same set.
 */
#include "skills/skills_text.h"

#include "common/console.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ilvo {
namespace {

// The checked time parse_skills falls back to when the text has no valid checked line.
constexpr std::int64_t DEFAULT = 1700000000;

// Index 1 is olaria, the key the expected lines name.
std::array<SkillProgress, SKILL_COUNT> olaria_only(SkillProgress olaria) {
    std::array<SkillProgress, SKILL_COUNT> skills{};
    skills[1] = olaria;
    return skills;
}

TEST(SkillsText, Writes) {
    struct Case {
        const char* name;
        std::optional<std::string_view> first_line;
        std::array<SkillProgress, SKILL_COUNT> skills;
        std::string text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Numbers are written in plain decimal with the shortest digits that read back to the same
    // float: 0.1f prints as 0.1 and 1e38f as its full integer digits, with no exponent form; NaN
    // prints as NaN and infinity as inf.
    const Case cases[] = {
        {"the checked line and one used skill", "checked 86400\n", olaria_only({3600, 250.5f, 300.0f}),
         "checked 86400\nolaria 250.5 300 3600\n"},
        {"no first line", std::nullopt, olaria_only({-5, 0.0000001f, 1.0e10f}), "olaria 0.0000001 10000000000 -5\n"},
        {"a peak of 0 has no line, whatever the xp", "checked 1\n", olaria_only({3600, 50.0f, 0.0f}), "checked 1\n"},
        {"shortest round-trip digits", std::nullopt, olaria_only({0, 0.1f, 1.0e38f}),
         "olaria 0.1 100000000000000000000000000000000000000 0\n"},
        {"values that are not finite", std::nullopt, olaria_only({0, nan, inf}), "olaria NaN inf 0\n"},
        {"every skill in order",
         std::nullopt,
         {SkillProgress{1, 1.0f, 2.0f}, SkillProgress{2, 3.0f, 4.0f}, SkillProgress{3, 5.0f, 6.0f},
          SkillProgress{4, -7.5f, 8.0f}},
         "coleta 1 2 1\nolaria 3 4 2\nalvenaria 5 6 3\ncarpintaria -7.5 8 4\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode_skills_text(c.first_line, c.skills), c.text) << c.name;
    }
}

TEST(SkillsText, Reads) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string_view> offline_skill;
        SkillSet expected;
    };
    SkillSet olaria_set;
    olaria_set.checked = 86400;
    olaria_set.skills[1] = {3600, 250.5f, 300.0f};
    SkillSet defaults;
    defaults.checked = DEFAULT;
    SkillSet training = defaults;
    training.training = SkillId::alvenaria;
    SkillSet spelled = defaults;
    spelled.skills[0] = {-9, 12.5f, 1.0e-3f};
    SkillSet inconsistent = defaults;
    inconsistent.skills[2] = {7, 900.0f, 10.0f};
    // A line that fails to read is dropped whole and the defaults stay: a capitalised key, a
    // letter inside a number, or a field count other than four (two for checked). A later line for
    // the same skill replaces the earlier one, and xp above the peak is kept as written.
    const Case cases[] = {
        {"empty text", "", std::nullopt, defaults},
        {"the written form", "checked 86400\nolaria 250.5 300 3600\n", std::nullopt, olaria_set},
        {"carriage returns, white space runs and no final line feed", "  checked\t86400\r\nolaria 250.5  300 3600",
         std::nullopt, olaria_set},
        {"a capitalised key is ignored", "Olaria 250.5 300 3600\n", std::nullopt, defaults},
        {"letters in a number ignore the line", "olaria 250.5 abc 3600\n", std::nullopt, defaults},
        {"a checked value with letters keeps the default", "checked 12x\n", std::nullopt, defaults},
        {"lines of other lengths are ignored", "checked\nolaria 1 2\nolaria 1 2 3 4\n", std::nullopt, defaults},
        {"signs, exponents and a later line", "coleta 1 1 1\ncoleta +12.5 1e-3 -9\n", std::nullopt, spelled},
        {"xp above the peak is kept", "alvenaria 900 10 7\n", std::nullopt, inconsistent},
        {"the training key", "", "alvenaria", training},
        {"a capitalised training key is none", "", "Alvenaria", defaults},
        {"an empty training key is none", "", "", defaults},
    };
    for (const Case& c : cases) {
        // ConsoleCapture gathers what is printed, so the check below shows that dropped lines and
        // unknown training keys print nothing.
        ConsoleCapture capture;
        EXPECT_EQ(parse_skills(c.text, c.offline_skill, DEFAULT), c.expected) << c.name;
        EXPECT_TRUE(capture.lines().empty()) << c.name;
    }
}

TEST(SkillsText, ReadsTheWordsForValuesThatAreNotFinite) {
    // Words for non-finite values are read in any letter case: NaN, -INFINITY and inf; 1e50 lies
    // beyond the float range and becomes infinity, and 1e-400 underflows to 0.
    const SkillSet set =
        parse_skills("olaria NaN -INFINITY 1\ncoleta inf 1e50 2\ncarpintaria 1e-400 1e400 3\n", std::nullopt, 0);
    EXPECT_TRUE(std::isnan(set.skills[1].xp));
    EXPECT_EQ(set.skills[1].peak, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(set.skills[0].xp, std::numeric_limits<float>::infinity());
    EXPECT_EQ(set.skills[0].peak, std::numeric_limits<float>::infinity());  // beyond the float range
    // Beyond the double range too: the line still reads.
    EXPECT_EQ(set.skills[3], (SkillProgress{3, 0.0f, std::numeric_limits<float>::infinity()}));
}

TEST(SkillsText, RoundTrip) {
    SkillSet set;
    set.checked = 1700000123;
    set.skills[0] = {1699990000, 1234.5677f, 2000.25f};
    set.skills[1] = {3600, 250.5f, 300.0f};
    set.skills[3] = {-1, 1.0e-7f, 3.4028235e38f};
    // The checked line goes in as the first line, as encode_skill_set_text writes it; float max
    // and 1e-7 test the ends of the range.
    const std::string text = encode_skills_text(fmt::format("checked {}\n", set.checked), set.skills);
    EXPECT_EQ(parse_skills(text, std::nullopt, 0), set);

    // A skill with xp but no peak is not written and reads back as zero.
    SkillSet no_peak = set;
    // A zero peak drops this line, so skills[2] reads back as all zeros and the result equals set.
    no_peak.skills[2] = {50, 80.0f, 0.0f};
    EXPECT_EQ(
        parse_skills(encode_skills_text(fmt::format("checked {}\n", set.checked), no_peak.skills), std::nullopt, 0),
        set);
}

TEST(SkillsText, TheWholeSetBeginsWithItsCheckedLine) {
    SkillSet set;
    set.checked = 1700000123;
    set.skills[1] = {3600, 250.5f, 300.0f};
    EXPECT_EQ(encode_skill_set_text(set), "checked 1700000123\nolaria 250.5 300 3600\n");
    // With every peak 0, no skill line is written and only the checked line is left.
    EXPECT_EQ(encode_skill_set_text(SkillSet{}), "checked 0\n");
}

}  // namespace
}  // namespace ilvo
