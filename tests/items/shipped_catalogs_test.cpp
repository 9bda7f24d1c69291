// The catalogues shipped in data/ load cleanly and hold what the rules name.

#include "common/console.h"
#include "construction/piece_catalog.h"
#include "crafting/recipe_catalog.h"
#include "items/item_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace ilvo {
namespace {

// Every test reads the shipped files under data/ in the tree named by ILVO_SOURCE_DIR.
const std::string DATA_DIR = std::string(ILVO_SOURCE_DIR) + "/data/";

struct Catalogs {
    ItemTable items;
    PieceTable pieces;
    RecipeTable recipes;
};

// Items load first because the piece and recipe catalogues are both built against the item table.
// A failure is recorded as a test failure and gives empty catalogues, so the calling test carries
// on with empty tables.
Catalogs load_shipped() {
    // Catches console output while loading; the check after the three loads expects none, so a
    // warning from any catalogue fails the test.
    ConsoleCapture capture;
    Result<ItemTable> items = load_item_catalog(DATA_DIR + "items.toml");
    EXPECT_TRUE(items.ok()) << items.error();
    if (!items) return {};
    Result<PieceTable> pieces = build_piece_catalog(DATA_DIR + "pieces.toml", *items);
    EXPECT_TRUE(pieces.ok()) << pieces.error();
    Result<RecipeTable> recipes = build_recipe_catalog(DATA_DIR + "recipes.toml", *items);
    EXPECT_TRUE(recipes.ok()) << recipes.error();
    EXPECT_TRUE(capture.lines().empty());
    // Returns empty only after every check has run, so a piece error and a recipe error are both
    // reported.
    if (!pieces || !recipes) return {};
    return Catalogs{std::move(*items), std::move(*pieces), std::move(*recipes)};
}

TEST(ShippedCatalogs, HoldTheItemsTheRulesName) {
    const Catalogs catalogs = load_shipped();
    for (const char* id : {"pedra", "tijolo_recuperado", "entulho", "argila", "madeira"}) {
        EXPECT_TRUE(find_item(catalogs.items, id)) << id;
    }
    for (const char* id : {"pa", "picareta", "machado"}) {
        const std::optional<std::uint16_t> tool = find_item(catalogs.items, id);
        ASSERT_TRUE(tool) << id;
        // Each tool needs a durability above zero.
        EXPECT_GT(catalogs.items.items[*tool].durability, 0u) << id;
    }
    for (const ItemDef& item : catalogs.items.items) EXPECT_FALSE(item.name.empty()) << item.id;
}

TEST(ShippedCatalogs, EveryPieceKindInEveryMaterial) {
    const Catalogs catalogs = load_shipped();
    std::set<std::pair<PieceKind, PieceMaterial>> present;
    for (const PieceDef& piece : catalogs.pieces.pieces) {
        present.emplace(piece.kind, piece.material);
        EXPECT_GT(piece.hp, 0.0f) << piece.id;
        EXPECT_FALSE(piece.cost.empty()) << piece.id;
        if (piece.kind == PieceKind::chest) {
            EXPECT_GT(piece.storage, 0) << piece.id;
        }
    }
    // The set holds each kind and material pair once, so its size equals the product of the two
    // keyword lists only when every pair has at least one piece.
    EXPECT_EQ(present.size(), PIECE_KIND_KEYWORDS.size() * PIECE_MATERIAL_KEYWORDS.size());
    // by_id holds each id once, so a repeated id leaves it smaller than the piece list.
    EXPECT_EQ(catalogs.pieces.by_id.size(), catalogs.pieces.pieces.size()) << "piece ids repeat";
}

TEST(ShippedCatalogs, RecipesForEverySkillKilnsAndTools) {
    const Catalogs catalogs = load_shipped();
    std::set<SkillId> skills;
    std::set<std::string> stations_with_recipes;
    std::set<std::uint16_t> hand_made;
    for (const RecipeDef& recipe : catalogs.recipes.recipes) {
        skills.insert(recipe.skill);
        // A recipe without a station is made by hand.
        if (!recipe.station) {
            hand_made.insert(recipe.output);
            continue;
        }
        // Each station is a kiln piece.
        const auto piece = catalogs.pieces.by_id.find(*recipe.station);
        ASSERT_NE(piece, catalogs.pieces.by_id.end()) << recipe.id;
        EXPECT_EQ(catalogs.pieces.pieces[piece->second].kind, PieceKind::kiln) << recipe.id;
        stations_with_recipes.insert(*recipe.station);
    }
    // Every skill appears on at least one recipe.
    EXPECT_EQ(skills.size(), SKILL_COUNT);
    for (const PieceDef& piece : catalogs.pieces.pieces) {
        if (piece.kind == PieceKind::kiln) {
            // Every kiln piece also serves at least one recipe.
            EXPECT_TRUE(stations_with_recipes.count(piece.id)) << piece.id;
        }
    }
    for (const char* tool : {"pa", "picareta", "machado"}) {
        // Each tool must have a hand-made recipe.
        EXPECT_TRUE(hand_made.count(*find_item(catalogs.items, tool))) << tool;
    }
}

}  // namespace
}  // namespace ilvo
