/*
 * Tests the UTF-8 helpers: validity, lossy repair that puts U+FFFD in place of ill-formed bytes,
 * splitting on runs of Unicode white space and on line feeds, counting characters, and
 * lower-casing by the full Unicode mapping.
 */
#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using Fields = std::vector<std::string_view>;

TEST(Utf8Text, Validity) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("Pá e tijolo \xF0\x9F\xA7\xB1"));
    const char* invalid[] = {"p\xe1", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE2\x82"};
    for (const char* text : invalid) EXPECT_FALSE(is_valid_utf8(text)) << text;
}

TEST(Utf8Text, LossyReplacesEachIllFormedPart) {
    EXPECT_EQ(lossy_utf8("/home/jo\xe3o/jogo"), "/home/jo\uFFFDo/jogo");
    EXPECT_EQ(lossy_utf8("a\xE2\x82"
                         "b"),
              "a\uFFFD"
              "b");
    // Here each of the three bytes gets its own replacement, whereas the two-byte cut-off sequence
    // above gets a single one.
    EXPECT_EQ(lossy_utf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(lossy_utf8("já válido"), "já válido");
}

TEST(Utf8Text, SplitsAtRunsOfUnicodeWhiteSpace) {
    struct Case {
        const char* text;
        Fields fields;
        bool has_space;
    };
    // has_white_space answers whether any white space occurs at all, so text of spaces only gives
    // no fields yet true; the non-ASCII spaces and the vertical tab split like the ASCII ones.
    const Case cases[] = {
        {"", {}, false},
        {" \t\r ", {}, true},
        {"0 pedra 12 50", {"0", "pedra", "12", "50"}, true},
        {"  a\t\tb  ", {"a", "b"}, true},
        {"a\u00a0b\u2003c\u3000d\x0b"
         "e",
         {"a", "b", "c", "d", "e"},
         true},
        {"á\u200bb", {"á\u200bb"}, false},  // a zero-width space is no white space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_white_space(c.text), c.fields) << c.text;
        EXPECT_EQ(has_white_space(c.text), c.has_space) << c.text;
    }
}

TEST(Utf8Text, LinesEndAtLineFeeds) {
    struct Case {
        const char* text;
        Fields lines;
    };
    // A line feed ends a line without starting an empty one after it, so two feeds give two empty
    // lines; a CR just before LF is dropped with it.
    const Case cases[] = {
        {"", {}},           {"a", {"a"}},           {"a\n", {"a"}}, {"a\r\nb", {"a", "b"}},
        {"\n\n", {"", ""}}, {"a\rb\r", {"a\rb\r"}},  // a carriage return alone ends no line
    };
    for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Utf8Text, CountsCharacters) {
    EXPECT_EQ(count_chars(""), 0u);
    EXPECT_EQ(count_chars("Pá \xF0\x9F\xA7\xB1"), 4u);
}

TEST(Utf8Text, LowerCaseUsesTheFullUnicodeMapping) {
    struct Case {
        const char* what;
        std::string text;
        std::string lower;
    };
    // The Greek cases show sigma taking its final form at the end of each word, and the dotted
    // capital shows that lower-casing can add a character, so output may be longer than input.
    const Case cases[] = {
        {"accented capital of a tool name", "Pá", "pá"},
        {"capitals with diacritics", "PICARETA ÇÃO Ü", "picareta ção ü"},
        {"final sigma at the end of a word", "ΟΔΟΣ ΣΑΣ", "οδος σας"},
        {"one character becomes two", "İ", "i\xCC\x87"},
        {"ill-formed bytes become replacement characters", "A\xFF", "a\uFFFD"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lower_case_text(c.text), c.lower) << c.what;
}

}  // namespace
}  // namespace ilvo
