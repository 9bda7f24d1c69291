/*
 * Checks load_item_catalog, which reads TOML [[item]] entries into an ItemTable of definitions in
 * file order plus an id-to-index map. It gives either the whole table or one error prefixed with
 * the file path and ": ". The fixture writes each text to data/items.toml in a temporary
 * directory, so every load reads a real file. Cases cover how stack sizes are adjusted, refused
 * ids, the name length and item count limits, and files that cannot be read as text.
 */
#include "items/item_catalog.h"

#include "../support/catalog_outcomes.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace ilvo {
namespace {

class ItemCatalog : public ::testing::Test {
protected:
    // Every load writes to the same relative path; path() rebuilds it for the expected error
    // prefix.
    Result<ItemTable> load(std::string_view text) { return load_item_catalog(dir_.write("data/items.toml", text)); }
    std::string path() const { return (dir_.path() / "data/items.toml").string(); }

    test::TempDir dir_;
};

TEST_F(ItemCatalog, EntriesBecomeItemsInFileOrder) {
    const Result<ItemTable> table = load(
        "[[item]]\nid = \"pedra\"\nname = \"Pedra\"\nstack = 50\n"
        "[[item]]\nid = \"Pedra\"\nname = \"Outra pedra\"\nstack = 5\n"
        "[[item]]\nid = \"pa\"\nname = \"Pá\"\nstack = 20\ndurability = 30\n"
        "[[item]]\nid = \"cinza\"\nname = \"Cinza\"\nstack = 0\n");
    ASSERT_TRUE(table.ok()) << table.error();
    // An entry with a durability always gets stack 1, and a stack of 0 is raised to 1.
    const std::vector<ItemDef> expected = {
        {"pedra", "Pedra", 50, 0},
        {"Pedra", "Outra pedra", 5, 0},  // ids differing in case are two items
        {"pa", "Pá", 1, 30},             // a tool never stacks
        {"cinza", "Cinza", 1, 0},        // a stack of 0 becomes 1
    };
    EXPECT_EQ(table->items, expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // find_item gives the file-order index and matches ids with case, so "PEDRA" finds
        // nothing.
        EXPECT_EQ(find_item(*table, expected[i].id), i) << expected[i].id;
    }
    EXPECT_EQ(find_item(*table, "PEDRA"), std::nullopt);
}

TEST_F(ItemCatalog, RefusesTheWholeFile) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // after the path and ": "
    };
    // TOML parse errors pass through in the parser's own form with a caret excerpt, while checks
    // made after parsing give one-line messages.
    const Case cases[] = {
        {"a repeated id",
         "[[item]]\nid = \"a\"\nname = \"A\"\nstack = 1\n[[item]]\nid = \"a\"\nname = \"B\"\nstack = 2\n",
         "duplicate item id a"},
        {"a tool without stack", "[[item]]\nid = \"pa\"\nname = \"Pá\"\ndurability = 30\n",
         "TOML parse error at line 1, column 1\n  |\n1 | [[item]]\n  | ^^^^^^^^\nmissing field `stack`\n"},
        {"no item list", "other = 1\n", "missing field `item`\n"},
        // Fields of the stored inventory text are split at white space.
        {"an empty id", "[[item]]\nid = \"\"\nname = \"A\"\nstack = 1\n",
         "item id '' is empty or contains white space"},
        {"an id with a blank", "[[item]]\nid = \"pedra \"\nname = \"A\"\nstack = 1\n",
         "item id 'pedra ' is empty or contains white space"},
        {"an id with a no-break space", "[[item]]\nid = \"pe\u00a0dra\"\nname = \"A\"\nstack = 1\n",
         "item id 'pe\u00a0dra' is empty or contains white space"},
    };
    for (const Case& c : cases) {
        const Result<ItemTable> table = load(c.text);
        ASSERT_FALSE(table.ok()) << c.name;
        EXPECT_EQ(table.error(), path() + ": " + c.error) << c.name;
    }
}

// Names travel to the clients behind a length byte; ids stay on the server.
TEST_F(ItemCatalog, NoLongerNameThanALengthByteCarries) {
    const auto item = [](const std::string& id, const std::string& name) {
        return fmt::format("[[item]]\nid = \"{}\"\nname = \"{}\"\nstack = 1\n", id, name);
    };
    // The limit counts UTF-8 bytes, not letters: 128 two-byte letters make 256 bytes and are
    // refused. The 300-byte id passes because ids have no such limit.
    const std::string accented = test::two_byte_letters(128);
    const test::CatalogCase cases[] = {
        {"a name of 255 bytes and a longer id", item(std::string(300, 'i'), std::string(255, 'n')), ""},
        {"a name of 256 bytes", item("pedra", std::string(256, 'n')),
         "item pedra: name is 256 bytes long, at most 255"},
        {"a name of 256 bytes in 128 letters", item("pedra", accented),
         "item pedra: name is 256 bytes long, at most 255"},
    };
    test::expect_catalog_outcomes(cases, path(), [&](const std::string& text) { return load(text); });
}

TEST_F(ItemCatalog, EmptyListIsAnEmptyCatalogue) {
    // An empty array is a valid catalogue, not an error.
    const Result<ItemTable> table = load("item = []\n");
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_TRUE(table->items.empty());
    EXPECT_TRUE(table->by_id.empty());
}

TEST_F(ItemCatalog, FilesThatCannotBeReadAsText) {
    const std::string missing = (dir_.path() / "data/nothing.toml").string();
    // Missing files and directories report the system's message after the path. A Latin-1 byte is
    // refused as invalid UTF-8.
    EXPECT_EQ(load_item_catalog(missing).error(), missing + ": No such file or directory");

    const std::string latin1 = dir_.write("data/latin1.toml", "[[item]]\nid = \"p\xe1\"\nname = \"P\"\nstack = 1\n");
    EXPECT_EQ(load_item_catalog(latin1).error(), latin1 + ": stream did not contain valid UTF-8");

    EXPECT_EQ(load_item_catalog(dir_.path().string()).error(), dir_.path().string() + ": Is a directory");
}

// Slots carry 0xFFFF for "empty", so one index fewer than 16 bits can name.
TEST_F(ItemCatalog, NoMoreItemsThanTheIndexCanTellApart) {
    const auto items_text = [](std::size_t count) {
        std::string text = "item = [\n";
        // Inline tables keep the 65536-entry file compact; empty names are accepted.
        for (std::size_t i = 0; i < count; ++i) text += fmt::format("{{id=\"i{}\",name=\"\",stack=1}},\n", i);
        return text + "]\n";
    };
    const Result<ItemTable> largest = load(items_text(MAX_ITEM_TYPES));
    ASSERT_TRUE(largest.ok()) << largest.error();
    // MAX_ITEM_TYPES is 65535, so the last valid index is 65534; one item more is refused and the
    // error gives the count.
    EXPECT_EQ(largest->items.size(), 65535u);
    EXPECT_EQ(find_item(*largest, "i65534"), 65534);

    EXPECT_EQ(load(items_text(MAX_ITEM_TYPES + 1)).error(), path() + ": too many items (65536, at most 65535)");
}

// Past the table's end, item_display_name gives "?" and stack_size gives 1.
TEST(ItemLookups, IndexesOutsideTheCatalogue) {
    const ItemTable table{{{"pedra", "Pedra", 50, 0}}, {{"pedra", 0}}};
    EXPECT_EQ(item_display_name(table, 0), "Pedra");
    EXPECT_EQ(item_display_name(table, 1), "?");
    EXPECT_EQ(stack_size(table, 0), 50u);
    EXPECT_EQ(stack_size(table, 1), 1u);
}

}  // namespace
}  // namespace ilvo
