/*
 * Tests build_recipe_catalog, which reads a TOML recipe file against an item table and returns
 * either a RecipeTable or an error that starts with the file path and ": ". The fixture writes
 * each text to a temporary data/recipes.toml and builds it against the five items of sample_items.
 * RecipeText renders one [[recipe]] entry whose defaults already build, so each test changes only
 * the fields it is about. The tests cover how fields are read, the floors on seconds and quantity,
 * which fault is reported first, and limits set by length bytes, count bytes and signed 16-bit
 * indexes.
 */
#include "crafting/recipe_catalog.h"

#include "../support/catalog_outcomes.h"
#include "../support/numbered_items.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace ilvo {
namespace {

// Indexes: argila 0, agua 1, tijolo 2, pa 3 (a tool), pedra 4.
ItemTable sample_items() {
    // Each item's index is its position in items; by_id is filled before the push, so size() is
    // the index the item is about to take: argila gets 0 and pa gets 3.
    ItemTable table;
    // Only pa has a non-zero last field, the durability, so it is the only item here that a recipe
    // can name as its tool; pedra, with 0, is refused as a tool.
    const ItemDef items[] = {
        {"argila", "Argila", 50, 0}, {"agua", "Água", 50, 0},   {"tijolo", "Tijolo", 50, 0},
        {"pa", "Pá", 1, 60},         {"pedra", "Pedra", 50, 0},
    };
    for (const ItemDef& item : items) {
        table.by_id.emplace(item.id, static_cast<std::uint16_t>(table.items.size()));
        table.items.push_back(item);
    }
    return table;
}

// The defaults make a valid recipe against sample_items: skill olaria, two argila in, one tijolo
// out, and no tool or station.
struct RecipeText {
    std::string id = "tijolo";
    std::string name = "Nome";
    std::string skill = "olaria";
    std::string seconds = "12";
    std::string xp = "3";
    // Pasted in as a raw line, so when it is empty the entry just gets a blank line, which TOML
    // accepts.
    std::string extra;  // tool, station
    std::string inputs = "{ argila = 2 }";
    std::string output = "tijolo";
    std::string qty = "1";

    // Numbers and the inputs table go in unquoted, so values such as "nan" or "-3" reach the
    // parser as TOML literals. Strings are wrapped in quotes without escaping, so a field must not
    // hold a quote.
    std::string text() const {
        return fmt::format(
            "[[recipe]]\nid = \"{}\"\nname = \"{}\"\nskill = \"{}\"\nseconds = {}\nxp = {}\n{}\ninputs = {}\n"
            "output = \"{}\"\nqty = {}\n",
            id, name, skill, seconds, xp, extra, inputs, output, qty);
    }
};

class RecipeCatalog : public ::testing::Test {
protected:
    // Every call rewrites the same file, so a test can build several texts one after another.
    Result<RecipeTable> build(const std::string& text) {
        return build_recipe_catalog(dir_.write("data/recipes.toml", text), sample_items());
    }
    Result<RecipeTable> build_one(const RecipeText& recipe) { return build(recipe.text()); }
    // The prefix every build error is expected to start with.
    std::string path() const { return (dir_.path() / "data/recipes.toml").string(); }

    test::TempDir dir_;
};

// Reads every field of one entry, including a tool, a station and several inputs.
TEST_F(RecipeCatalog, AFullEntry) {
    RecipeText recipe;
    recipe.skill = "carpintaria";
    recipe.extra = "tool = \"pa\"\nstation = \"forno_inexistente\"";
    // A count of zero is kept as an entry, not dropped: argila becomes {0, 0} in the expected
    // inputs.
    recipe.inputs = "{ agua = 1, argila = 0, tijolo = 3 }";
    // A negative xp is kept as it stands; only seconds and qty get floors.
    recipe.xp = "-2.5";
    recipe.qty = "5";
    const Result<RecipeTable> table = build_one(recipe);
    ASSERT_TRUE(table.ok()) << table.error();
    // The station is checked against the pieces later; an output among the inputs is fine.
    const RecipeDef expected{
        "tijolo", "Nome", SkillId::carpintaria, 12.0f, -2.5f, 3, "forno_inexistente", {{1, 1}, {0, 0}, {2, 3}}, 2, 5};
    ASSERT_EQ(table->recipes.size(), 1u);
    EXPECT_EQ(table->recipes[0], expected);
    EXPECT_EQ(table->by_id.at("tijolo"), 0);
}

TEST_F(RecipeCatalog, SkillKeys) {
    const std::pair<const char*, SkillId> keys[] = {
        {"coleta", SkillId::coleta},
        {"olaria", SkillId::olaria},
        {"alvenaria", SkillId::alvenaria},
        {"carpintaria", SkillId::carpintaria},
    };
    for (const auto& [key, skill] : keys) {
        RecipeText recipe;
        recipe.skill = key;
        const Result<RecipeTable> table = build_one(recipe);
        ASSERT_TRUE(table.ok()) << key << ": " << table.error();
        EXPECT_EQ(table->recipes[0].skill, skill) << key;
    }
}

// Seconds below 0.5, and NaN, become 0.5, and a quantity of 0 becomes 1. For example "0.49" and
// "-3" both give 0.5, while "0.5" and "12" are kept.
TEST_F(RecipeCatalog, SecondsAndQuantityFloors) {
    struct Case {
        const char* seconds;
        const char* qty;
        float expected_seconds;
        std::uint32_t expected_qty;
    };
    const Case cases[] = {
        {"0", "0", 0.5f, 1},   {"-3", "5", 0.5f, 5},  {"nan", "1", 0.5f, 1},
        {"0.5", "2", 0.5f, 2}, {"12", "1", 12.0f, 1}, {"0.49", "1", 0.5f, 1},
    };
    for (const Case& c : cases) {
        RecipeText recipe;
        recipe.seconds = c.seconds;
        recipe.qty = c.qty;
        const Result<RecipeTable> table = build_one(recipe);
        ASSERT_TRUE(table.ok()) << c.seconds << ": " << table.error();
        // An exact float comparison works here because every expected value can be represented
        // exactly.
        EXPECT_EQ(table->recipes[0].seconds, c.expected_seconds) << c.seconds;
        EXPECT_EQ(table->recipes[0].qty, c.expected_qty) << c.qty;
    }
}

// An empty inputs table gives a recipe with no inputs, and "recipe = []", the inline form of an
// empty array of tables, gives an empty catalog rather than an error.
TEST_F(RecipeCatalog, EmptyInputsAndEmptyList) {
    RecipeText recipe;
    recipe.inputs = "{}";
    const Result<RecipeTable> table = build_one(recipe);
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_TRUE(table->recipes[0].inputs.empty());

    const Result<RecipeTable> empty = build("recipe = []\n");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty->recipes.empty());
}

// One bad entry fails the whole build. The cases also fix the order of checks: the skill is
// checked before the tool, unknown inputs are reported in byte order rather than file order, and a
// second entry's own fault wins over its duplicate id.
TEST_F(RecipeCatalog, RefusesTheWholeFile) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // after the path and ": "
    };
    // Returns the default entry's text after applying one change to it.
    const auto with = [](auto change) {
        RecipeText recipe;
        change(recipe);
        return recipe.text();
    };
    const Case cases[] = {
        {"a capitalised skill", with([](RecipeText& r) { r.skill = "Coleta"; }),
         "recipe tijolo: unknown skill 'Coleta'"},
        {"a skill with a blank", with([](RecipeText& r) { r.skill = "coleta "; }),
         "recipe tijolo: unknown skill 'coleta '"},
        {"a tool that is no item", with([](RecipeText& r) { r.extra = "tool = \"martelo\""; }),
         "recipe tijolo: unknown item 'martelo'"},
        {"a tool without durability", with([](RecipeText& r) { r.extra = "tool = \"pedra\""; }),
         "recipe tijolo: 'pedra' is not a tool (no durability)"},
        {"an unknown input, first in byte order",
         with([](RecipeText& r) { r.inputs = "{ zinco = 1, argila = 1, cobre = 1 }"; }),
         "recipe tijolo: unknown item 'cobre'"},
        {"an unknown output", with([](RecipeText& r) { r.output = "telha"; }), "recipe tijolo: unknown item 'telha'"},
        {"the skill before the tool", with([](RecipeText& r) {
             // Both the skill and the tool are wrong; only the skill is reported.
             r.skill = "x";
             r.extra = "tool = \"pedra\"";
         }),
         "recipe tijolo: unknown skill 'x'"},
        {"a repeated id, at the second entry", RecipeText{}.text() + RecipeText{}.text(), "duplicate recipe id tijolo"},
        {"a repeated id with an unknown skill reports the skill",
         RecipeText{}.text() + with([](RecipeText& r) { r.skill = "pesca"; }), "recipe tijolo: unknown skill 'pesca'"},
        {"a repeated id with an unknown item reports the item",
         RecipeText{}.text() + with([](RecipeText& r) { r.output = "telha"; }), "recipe tijolo: unknown item 'telha'"},
    };
    for (const Case& c : cases) {
        const Result<RecipeTable> table = build(c.text);
        // Each case must fail, and its message must match exactly after the path prefix.
        ASSERT_FALSE(table.ok()) << c.name;
        EXPECT_EQ(table.error(), path() + ": " + c.error) << c.name;
    }
}

// Ids, names and stations travel behind a length byte: a longer one would
// reach the clients clipped, and two ids alike in their first 255 bytes
// would become one there.
TEST_F(RecipeCatalog, NoLongerTextThanALengthByteCarries) {
    const std::string longest(255, 'r');
    const std::string too_long(256, 'r');
    // 128 letters of two bytes each: the 255 limit counts bytes, not letters.
    const std::string accented = test::two_byte_letters(128);
    const auto with = [](auto change) {
        RecipeText recipe;
        change(recipe);
        return recipe.text();
    };
    const test::CatalogCase cases[] = {
        {"an id, a name and a station of 255 bytes", with([&](RecipeText& r) {
             r.id = longest;
             r.name = longest;
             r.extra = "station = \"" + longest + "\"";
         }),
         ""},
        {"an id of 256 bytes", with([&](RecipeText& r) { r.id = too_long; }),
         "recipe " + too_long + ": id is 256 bytes long, at most 255"},
        {"a name of 256 bytes in 128 letters", with([&](RecipeText& r) { r.name = accented; }),
         "recipe tijolo: name is 256 bytes long, at most 255"},
        {"a station of 256 bytes", with([&](RecipeText& r) { r.extra = "station = \"" + too_long + "\""; }),
         "recipe tijolo: station is 256 bytes long, at most 255"},
        {"an id alike in its first 255 bytes to an earlier one",
         with([&](RecipeText& r) { r.id = longest; }) + with([&](RecipeText& r) { r.id = longest + "x"; }),
         "recipe " + longest + "x: id is 256 bytes long, at most 255"},
        {"before the skill", with([&](RecipeText& r) {
             // The id length is checked before the unknown skill pesca is reported.
             r.id = too_long;
             r.skill = "pesca";
         }),
         "recipe " + too_long + ": id is 256 bytes long, at most 255"},
    };
    test::expect_catalog_outcomes(cases, path(), [&](const std::string& text) { return build(text); });
}

// Indexes follow the order of the file, not sorted order: c gets 0 and b gets 2.
TEST_F(RecipeCatalog, IndexesFollowTheFile) {
    std::string text;
    for (const char* id : {"c", "a", "b"}) {
        RecipeText recipe;
        recipe.id = id;
        text += recipe.text();
    }
    const Result<RecipeTable> table = build(text);
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_EQ(table->recipes[2].id, "b");
    EXPECT_EQ(table->by_id.at("b"), 2);
    EXPECT_EQ(table->by_id.at("c"), 0);
}

// An input list travels behind a count byte.
TEST_F(RecipeCatalog, NoMoreInputsThanACountByteCarries) {
    // 255 inputs build and 256 fail. The output is i000 because the numbered item table has no
    // tijolo; the id stays tijolo, so the error still names it.
    RecipeText recipe;
    recipe.output = "i000";
    recipe.inputs = test::numbered_count_table(255);
    // Each file gets its own name, so the path in the expected error shows which build failed.
    const std::string largest = dir_.write("data/largest.toml", recipe.text());
    const Result<RecipeTable> table = build_recipe_catalog(largest, test::numbered_items(256));
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_EQ(table->recipes[0].inputs.size(), 255u);

    recipe.inputs = test::numbered_count_table(256);
    const std::string too_many = dir_.write("data/too_many.toml", recipe.text());
    EXPECT_EQ(build_recipe_catalog(too_many, test::numbered_items(256)).error(),
              too_many + ": recipe tijolo: 256 inputs, at most 255");
}

// Messages carry recipe indexes and tool items as an int16 whose -1 is none.
TEST_F(RecipeCatalog, NoMoreRecipesThanASignedSixteenBitIndexCarries) {
    // MAX_RECIPES entries in inline-array form, with ids r0 up to r32767; the last lands at index
    // 32767.
    std::string text = "recipe = [\n";
    for (std::size_t i = 0; i < MAX_RECIPES; ++i) {
        text += fmt::format(
            "{{id=\"r{}\",name=\"\",skill=\"coleta\",seconds=1,xp=0,inputs={{}},output=\"pedra\",qty=1}},\n", i);
    }
    const Result<RecipeTable> largest = build(text + "]\n");
    ASSERT_TRUE(largest.ok()) << largest.error();
    EXPECT_EQ(largest->by_id.at("r32767"), 32767);

    // The text is still missing its closing bracket, so this appends a 32769th entry to the same
    // array. The count in the error covers the whole file.
    text += "{id=\"r32768\",name=\"\",skill=\"coleta\",seconds=1,xp=0,inputs={},output=\"pedra\",qty=1},\n";
    EXPECT_EQ(build(text + "]\n").error(), path() + ": too many recipes (32769, at most 32768)");
}

// Two items past the limit are made so that both i32767 and i32768 exist.
TEST_F(RecipeCatalog, NoToolBeyondWhatASignedSixteenBitIndexCarries) {
    ItemTable items = test::numbered_items(MAX_TOOL_ITEM + 2);
    // Both edge items get a durability, so the refusal of i32768 can only come from its index and
    // not from a missing durability.
    items.items[MAX_TOOL_ITEM].durability = 10;
    items.items[MAX_TOOL_ITEM + 1].durability = 10;
    RecipeText recipe;
    recipe.output = "i000";
    recipe.inputs = "{}";
    recipe.extra = "tool = \"i32767\"";
    const std::string last = dir_.write("data/last.toml", recipe.text());
    const Result<RecipeTable> table = build_recipe_catalog(last, items);
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_EQ(table->recipes[0].tool, MAX_TOOL_ITEM);

    recipe.extra = "tool = \"i32768\"";
    const std::string beyond = dir_.write("data/beyond.toml", recipe.text());
    EXPECT_EQ(build_recipe_catalog(beyond, items).error(),
              beyond + ": recipe tijolo: tool 'i32768' is item 32768, at most 32767");
}

}  // namespace
}  // namespace ilvo
