/*
 * Checks player name validation and Unicode lower-casing. validate_player_name counts characters
 * rather than bytes, and accepts letters and numbers of any script plus dash and underscore.
 * lower_case_name applies full case mapping, including the context-dependent final sigma.
 */
#include "protocol/player_name.h"

#include <gtest/gtest.h>

#include <string>

namespace ilvo {
namespace {

TEST(PlayerName, LettersDigitsDashAndUnderscoreFrom3To16Characters) {
    struct Case {
        const char* what;
        std::string name;
        bool valid;
    };
    // Length runs from 3 to 16 code points, so sixteen two-byte letters (32 bytes) pass. Digits
    // and numerals of other kinds count as numbers. Emoji, spaces, punctuation, a zero byte,
    // malformed UTF-8, U+FFFD and a lone combining mark are all refused.
    const Case cases[] = {
        {"three ASCII letters", "Bob", true},
        {"two letters", "Bo", false},
        {"empty", "", false},
        {"sixteen characters", "abcdefghijklmnop", true},
        {"seventeen characters", "abcdefghijklmnopq", false},
        {"accented letters count as one character each", "João_Conceição", true},
        {"sixteen two-byte characters (32 bytes)", "éééééééééééééééé", true},
        {"seventeen two-byte characters", "ééééééééééééééééé", false},
        {"three CJK characters", "中文名", true},
        {"Arabic-Indic digits", "٣٤٥", true},
        {"a letter number (Roman numeral)", "Ⅻab", true},
        {"a superscript digit (other number)", "ab²", true},
        {"dash and underscore", "_-_", true},
        {"a space", "a b", false},
        {"punctuation", "abc!", false},
        {"a dot", "a.bc", false},
        {"an emoji", "a😀b", false},
        {"a zero byte", std::string("ab\0c", 4), false},
        {"invalid UTF-8", "ab\xFF", false},
        {"a replacement character", "ab\xEF\xBF\xBD", false},
        {"a combining mark alone is no letter", "ab\xCC\x81", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validate_player_name(c.name), c.valid) << c.what;
    }
}

TEST(PlayerName, FullUnicodeLowerCase) {
    struct Case {
        const char* what;
        std::string name;
        std::string lower;
    };
    const Case cases[] = {
        {"ASCII", "JoAnA_9-X", "joana_9-x"},
        {"accented capitals", "ÇÃÉÜ", "çãéü"},
        {"capital sigma at the end of a word becomes final sigma", "ΟΔΟΣ", "οδος"},
        {"capital sigma inside a word stays medial", "ΣΑΣ", "σας"},
        {"dotted capital I becomes two characters", "İx", "i\xCC\x87x"},
        {"Cyrillic", "ИВАН", "иван"},
        {"lower case and digits are unchanged", "abc123", "abc123"},
        {"invalid UTF-8 becomes a replacement character", "A\xFF", "a\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lower_case_name(c.name), c.lower) << c.what;
    }
    // Each Greek letter takes two bytes, so the fourth letter starts at byte 6.
    EXPECT_EQ(lower_case_name("ΟΔΟΣ").substr(6), "ς");
}

}  // namespace
}  // namespace ilvo
