// The reading rules shared by the three catalogue files: value kinds and
// ranges, absent and unknown keys, and the layout of the reader's messages.

#include "construction/piece_catalog.h"
#include "crafting/recipe_catalog.h"
#include "items/item_catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace ilvo {
namespace {

// The message is the last line of the laid-out error.
std::string message_of(const std::string& error) {
    // Every laid-out error ends with a line feed, so dropping it first makes the wanted line the
    // one after the last remaining newline.
    const std::string body = error.substr(0, error.size() - 1);
    // A position-less error such as "missing field `item`" has no newline left in the body. rfind
    // then returns npos, and npos + 1 wraps to 0, so the whole body is returned.
    return body.substr(body.rfind('\n') + 1);
}

TEST(CatalogReader, ErrorLayoutPointsAtTheOffendingText) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::string eleven_good_lines =
        "[[item]]\nid = \"pedra\"\nname = \"Pedra\"\nstack = 50\n\n"
        "[[item]]\nid = \"argila\"\nname = \"Argila\"\nstack = 50\n\n"
        "[[item]]\n";
    // Columns count characters from 1: in the é case each accented letter takes two bytes but
    // counts once, which puts -1 at column 41. A missing field marks the entry's header or its
    // whole inline table. Only an empty file, which has no text to point at, falls back to the
    // bare message.
    const Case cases[] = {
        {"bad value on line 12: two-digit gutter, one caret per byte",
         eleven_good_lines + "stack = -5\nid = \"pa\"\nname = \"Pá\"\n",
         "TOML parse error at line 12, column 9\n"
         "   |\n"
         "12 | stack = -5\n"
         "   |         ^^\n"
         "invalid value: integer `-5`, expected u32\n"},
        {"missing field points at the entry's header", "[[item]]\nid = \"pedra\"\nname = \"Pedra\"\n",
         "TOML parse error at line 1, column 1\n"
         "  |\n"
         "1 | [[item]]\n"
         "  | ^^^^^^^^\n"
         "missing field `stack`\n"},
        {"missing field in an inline entry marks the whole inline table", "item = [ { id = \"a\", name = \"A\" } ]\n",
         "TOML parse error at line 1, column 10\n"
         "  |\n"
         "1 | item = [ { id = \"a\", name = \"A\" } ]\n"
         "  |          ^^^^^^^^^^^^^^^^^^^^^^^^\n"
         "missing field `stack`\n"},
        {"columns count characters, not bytes", "item = [{ id = \"é\", name = \"Ê\", stack = -1 }]\n",
         "TOML parse error at line 1, column 41\n"
         "  |\n"
         "1 | item = [{ id = \"é\", name = \"Ê\", stack = -1 }]\n"
         "  |                                         ^^\n"
         "invalid value: integer `-1`, expected u32\n"},
        {"a value over several lines is marked to the end of its first line",
         "[[item]]\nid = \"a\"\nname = \"A\"\nstack = \"\"\"ab\ncd\"\"\"\n",
         "TOML parse error at line 4, column 9\n"
         "  |\n"
         "4 | stack = \"\"\"ab\n"
         "  |         ^^^^^\n"
         "invalid type: string \"ab\\ncd\", expected u32\n"},
        {"a single table where the list belongs", "[item]\nid = \"a\"\n",
         "TOML parse error at line 1, column 1\n"
         "  |\n"
         "1 | [item]\n"
         "  | ^^^^^^\n"
         "invalid type: map, expected a sequence\n"},
        {"an entry that is not a table", "item = [1]\n",
         "TOML parse error at line 1, column 9\n"
         "  |\n"
         "1 | item = [1]\n"
         "  |         ^\n"
         "invalid type: integer `1`, expected struct RawItem\n"},
        {"an integer too large to hold at all", "[[item]]\nid = \"a\"\nname = \"A\"\nstack = -99999999999999999999\n",
         "TOML parse error at line 4, column 9\n"
         "  |\n"
         "4 | stack = -99999999999999999999\n"
         "  |         ^^^^^^^^^^^^^^^^^^^^^\n"
         "integer number overflowed\n"},
        {"a hexadecimal integer too large to hold, in an unknown key",
         "[[item]]\nid = \"a\"\nname = \"A\"\nstack = 1\nmask=0x1_FFFF_FFFF_FFFF_FFFF # bits\n",
         "TOML parse error at line 5, column 6\n"
         "  |\n"
         "5 | mask=0x1_FFFF_FFFF_FFFF_FFFF # bits\n"
         "  |      ^^^^^^^^^^^^^^^^^^^^^^^\n"
         "integer number overflowed\n"},
        {"a float beyond the 64-bit range, inside an array",
         "[[item]]\nid = \"a\"\nname = \"A\"\nstack = 1\nweights = [1.5,-1.5e+400]\n",
         "TOML parse error at line 5, column 16\n"
         "  |\n"
         "5 | weights = [1.5,-1.5e+400]\n"
         "  |                ^^^^^^^^^\n"
         "floating-point number overflowed\n"},
        {"an empty file has no position to show", "", "missing field `item`\n"},
    };
    // Every case must fail, and the whole laid-out text is compared, including the final line
    // feed.
    for (const Case& c : cases) {
        const Result<CatalogFile<RawItem>> file = parse_item_file(c.text);
        ASSERT_FALSE(file.ok()) << c.name;
        EXPECT_EQ(file.error(), c.expected) << c.name;
    }
}

// For syntax errors, only the header prefix and the five-line shape are fixed. The message wording
// comes from the TOML parser and is only required to be non-empty.
TEST(CatalogReader, SyntaxErrorsKeepTheLayoutAroundTheParsersOwnWords) {
    struct Case {
        const char* name;
        const char* text;
        const char* header;  // the first line: the position
    };
    const Case cases[] = {
        {"the same key twice fails at the second one", "[[item]]\nid = \"a\"\nname = \"A\"\nid = \"b\"\nstack = 1\n",
         "TOML parse error at line 4, column "},
        {"an unterminated string", "[[item]]\nid = \"a\nname = \"A\"\n", "TOML parse error at line 2, column "},
    };
    for (const Case& c : cases) {
        const Result<CatalogFile<RawItem>> file = parse_item_file(c.text);
        ASSERT_FALSE(file.ok()) << c.name;
        const std::string& error = file.error();
        // rfind starting at 0 can only match at position 0, so this is a starts-with test.
        EXPECT_EQ(error.rfind(c.header, 0), 0u) << c.name << "\n" << error;
        // Five lines, each ended by a line feed, and a message of its own.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 5) << c.name << "\n" << error;
        EXPECT_NE(message_of(error), "") << c.name;
    }
}

// One complete recipe entry with one key's value replaced (or added).
std::string recipe_with(const std::string& key, const std::string& value) {
    // A recipe with every required field; the optional tool and station keys are left out.
    const std::pair<std::string, std::string> fields[] = {
        {"id", "\"r\""}, {"name", "\"R\""}, {"skill", "\"olaria\""}, {"seconds", "3"},
        {"xp", "1"},     {"inputs", "{}"},  {"output", "\"x\""},     {"qty", "1"},
    };
    std::string text = "[[recipe]]\n";
    bool replaced = false;
    for (const auto& [field, default_value] : fields) {
        // Once set, replaced stays true, recording that the key was substituted in place.
        replaced = replaced || field == key;
        text += field + " = " + (field == key ? value : default_value) + "\n";
    }
    // A key outside the defaults, such as tool, is appended to the end of the entry.
    if (!replaced) text += key + " = " + value + "\n";
    return text;
}

TEST(CatalogReader, ValueKindsAndRanges) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"a whole float is no integer", "qty", "2.0", "invalid type: floating point `2.0`, expected u32"},
        {"a negative count", "qty", "-5", "invalid value: integer `-5`, expected u32"},
        {"one past the 32-bit range", "qty", "4294967296", "invalid value: integer `4294967296`, expected u32"},
        {"a string where a number belongs", "seconds", "\"3\"", "invalid type: string \"3\", expected f32"},
        {"a boolean where a float belongs", "xp", "true", "invalid type: boolean `true`, expected f32"},
        {"a number where text belongs", "name", "5", "invalid type: integer `5`, expected a string"},
        {"a float where text belongs", "skill", "2.5", "invalid type: floating point `2.5`, expected a string"},
        {"an array where a map belongs", "inputs", "[1]", "invalid type: sequence, expected a map"},
        {"a count inside the inputs", "inputs", "{ argila = -1 }", "invalid value: integer `-1`, expected u32"},
        {"a table where the optional tool belongs", "tool", "{ a = 1 }", "invalid type: map, expected a string"},
        {"a date where text belongs", "output", "1979-05-27",
         "invalid type: date-time `1979-05-27`, expected a string"},
    };
    // Each case breaks one field of an otherwise valid recipe, so that field's problem is the only
    // error; message_of strips the position lines.
    for (const Case& c : cases) {
        const Result<RecipeFile> file = parse_recipe_file(recipe_with(c.key, c.value));
        ASSERT_FALSE(file.ok()) << c.name;
        EXPECT_EQ(message_of(file.error()), c.message) << c.name;
    }
    // 4294967295 is 2^32 − 1, the largest u32; one more fails in the table above.
    const Result<RecipeFile> largest = parse_recipe_file(recipe_with("qty", "4294967295"));
    ASSERT_TRUE(largest.ok()) << largest.error();
    EXPECT_EQ(largest->entries[0].qty, 4294967295u);
    // An integer fills an f32 field and reads as 3.0, although a whole float such as 2.0 is
    // refused for a u32 field.
    const Result<RecipeFile> whole_seconds = parse_recipe_file(recipe_with("seconds", "3"));
    ASSERT_TRUE(whole_seconds.ok()) << whole_seconds.error();
    EXPECT_EQ(whole_seconds->entries[0].seconds, 3.0f);
}

TEST(CatalogReader, StorageIsAnUnsignedByte) {
    const char* piece =
        "[[piece]]\nid = \"p\"\nname = \"P\"\nshape = \"chest\"\nmaterial = \"wood\"\nhp = 1\ncost = {}\n";
    // 300 is past the u8 limit of 255, while 255 itself is accepted.
    const Result<CatalogFile<RawPiece>> too_big = parse_piece_file(std::string(piece) + "storage = 300\n");
    ASSERT_FALSE(too_big.ok());
    EXPECT_EQ(message_of(too_big.error()), "invalid value: integer `300`, expected u8");
    const Result<CatalogFile<RawPiece>> largest = parse_piece_file(std::string(piece) + "storage = 255\n");
    ASSERT_TRUE(largest.ok()) << largest.error();
    EXPECT_EQ(largest->entries[0].storage, 255);
}

TEST(CatalogReader, IntegersReadAsFloatsAndFloatsKeepTheirSpecialValues) {
    // Float fields take integers, including hexadecimal 0x10 read as 16, and TOML's nan and -inf.
    // 1e39 exceeds the largest f32, about 3.4e38, so it reads as infinity instead of failing as a
    // value beyond the 64-bit range does.
    const Result<CatalogFile<RawPiece>> file = parse_piece_file(
        "piece = [\n"
        "  { id = \"a\", name = \"A\", shape = \"floor\", material = \"stone\", hp = 250, cost = {} },\n"
        "  { id = \"b\", name = \"B\", shape = \"floor\", material = \"stone\", hp = nan, cost = {} },\n"
        "  { id = \"c\", name = \"C\", shape = \"floor\", material = \"stone\", hp = 1e39, cost = {} },\n"
        "  { id = \"d\", name = \"D\", shape = \"floor\", material = \"stone\", hp = -inf, cost = {} },\n"
        "  { id = \"e\", name = \"E\", shape = \"floor\", material = \"stone\", hp = 0x10, cost = {} },\n"
        "]\n");
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->entries[0].hp, 250.0f);
    EXPECT_TRUE(std::isnan(file->entries[1].hp));
    EXPECT_EQ(file->entries[2].hp, INFINITY);
    EXPECT_EQ(file->entries[3].hp, -INFINITY);
    EXPECT_EQ(file->entries[4].hp, 16.0f);
}

// When an entry has several problems, the one found first wins. A key written earlier beats a
// later one, and a wrong value beats a missing field. An earlier entry beats a later one, and
// among missing fields the first in declared field order is named.
TEST(CatalogReader, ProblemsAreReportedInFileOrder) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"the key written first is read first, whatever the declared order",
         "[[item]]\nstack = \"x\"\nid = 5\nname = \"A\"\n", "invalid type: string \"x\", expected u32"},
        {"file order, not the parser's sorted order", "[[item]]\nname = 1\nid = 2\nstack = 1\n",
         "invalid type: integer `1`, expected a string"},
        {"a bad value comes before a missing field of the same entry", "[[item]]\nid = \"a\"\nstack = -1\n",
         "invalid value: integer `-1`, expected u32"},
        {"an earlier entry before a later one", "[[item]]\nid = \"a\"\nname = \"A\"\n[[item]]\nid = 1\n",
         "missing field `stack`"},
        {"of several missing fields the first declared is named", "[[recipe]]\nid = \"r\"\nskill = \"olaria\"\n",
         "missing field `name`"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        // Texts containing "recipe" go to the recipe parser and the rest to the item parser; every
        // case is expected to fail, so error() is read directly.
        const std::string error =
            text.find("recipe") != std::string::npos ? parse_recipe_file(text).error() : parse_item_file(text).error();
        EXPECT_EQ(message_of(error), c.message) << c.name;
    }
}

TEST(CatalogReader, UnknownKeysAreSkippedWhateverTheirValue) {
    // Unknown keys are skipped at the top level, inside an entry, and as a sub-table under the
    // entry, even when they hold arrays, inline tables or a date.
    const Result<CatalogFile<RawItem>> file = parse_item_file(
        "version = 3\n"
        "notes = { anything = [1, \"two\", { three = 3.0 }] }\n"
        "[[item]]\n"
        "id = \"pedra\"\n"
        "name = \"Pedra\"\n"
        "colour = \"grey\"\n"
        "weight = -1.5\n"
        "stack = 20\n"
        "[item.extra]\n"
        "when = 1979-05-27\n");
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_EQ(file->entries.size(), 1u);
    EXPECT_EQ(file->entries[0].id, "pedra");
    EXPECT_EQ(file->entries[0].stack, 20u);
}

TEST(CatalogReader, ListsMayBeEmptyOrWrittenInline) {
    // An empty list is valid and yields no entries.
    const Result<CatalogFile<RawItem>> empty = parse_item_file("item = []\n");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty->entries.empty());

    // Literal, multi-line literal and multi-line basic strings all read as plain text. durability
    // is optional and reads 0 when absent.
    const Result<CatalogFile<RawItem>> inline_form = parse_item_file(
        "item = [{ id = 'a', name = \"\"\"A\"\"\", stack = 2 }, { id = '''b''', name = \"B\", stack = 3, durability = 7 }]\n");
    ASSERT_TRUE(inline_form.ok()) << inline_form.error();
    ASSERT_EQ(inline_form->entries.size(), 2u);
    EXPECT_EQ(inline_form->entries[0].id, "a");
    EXPECT_EQ(inline_form->entries[0].name, "A");
    EXPECT_EQ(inline_form->entries[0].durability, 0u);
    EXPECT_EQ(inline_form->entries[1].id, "b");
    EXPECT_EQ(inline_form->entries[1].durability, 7u);
}

// Both ways of writing the inputs give the same table sorted by key bytes. "Zinc" comes first
// because 'Z' (0x5A) sorts before lower-case letters. "ágata" comes last because it starts with a
// UTF-8 lead byte above 0x7F.
TEST(CatalogReader, CountTablesAreHeldInByteOrderOfTheirKeys) {
    struct Case {
        const char* name;
        const char* inputs;
    };
    const Case cases[] = {
        {"inline table", "inputs = { water = 2, clay = 1, Zinc = 4, \"ágata\" = 3 }\n"},
        {"sub-table", "[recipe.inputs]\nwater = 2\nclay = 1\nZinc = 4\n\"ágata\" = 3\n"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(
                                     "[[recipe]]\nid = \"r\"\nname = \"R\"\nskill = \"olaria\"\nseconds = 1\n"
                                     "xp = 1\noutput = \"x\"\nqty = 1\n") +
                                 c.inputs;
        const Result<RecipeFile> file = parse_recipe_file(text);
        ASSERT_TRUE(file.ok()) << c.name << ": " << file.error();
        const CountTable expected = {{"Zinc", 4}, {"clay", 1}, {"water", 2}, {"ágata", 3}};
        EXPECT_EQ(file->entries[0].inputs, expected) << c.name;
    }
}

// An absent tool or station reads as std::nullopt, not as an empty string.
TEST(CatalogReader, OptionalTextIsNoneWhenAbsent) {
    const Result<RecipeFile> file = parse_recipe_file(
        "[[recipe]]\nid = \"r\"\nname = \"R\"\nskill = \"olaria\"\nseconds = 1\nxp = 1\ninputs = {}\noutput = \"x\"\n"
        "qty = 1\n"
        "[[recipe]]\nid = \"s\"\nname = \"S\"\nskill = \"olaria\"\nseconds = 1\nxp = 1\ninputs = {}\noutput = \"x\"\n"
        "qty = 1\ntool = \"pa\"\nstation = \"forno\"\n");
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_EQ(file->entries[0].tool, std::nullopt);
    EXPECT_EQ(file->entries[0].station, std::nullopt);
    EXPECT_EQ(file->entries[1].tool, "pa");
    EXPECT_EQ(file->entries[1].station, "forno");
}

// A file without its own list key fails with a bare missing-field message naming that key. An
// entry of the wrong kind gets a message naming that parser's entry struct.
TEST(CatalogReader, EachFileNamesItsOwnListKey) {
    EXPECT_EQ(parse_item_file("piece = []\n").error(), "missing field `item`\n");
    EXPECT_EQ(parse_piece_file("").error(), "missing field `piece`\n");
    EXPECT_EQ(parse_recipe_file("item = []\n").error(), "missing field `recipe`\n");
    EXPECT_EQ(message_of(parse_piece_file("piece = [[1]]\n").error()),
              "invalid type: sequence, expected struct RawPiece");
    EXPECT_EQ(message_of(parse_recipe_file("recipe = [\"x\"]\n").error()),
              "invalid type: string \"x\", expected struct RawRecipe");
}

}  // namespace
}  // namespace ilvo
