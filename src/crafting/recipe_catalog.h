#pragma once
// The recipe catalogue, read once from "recipes.toml". Requests and replies
// name a recipe by its 16-bit index in `recipes`; stored jobs by its text id.

#include "common/result.h"
#include "items/catalog_file.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "skills/skill_set.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ilvo {

struct RecipeDef {
    std::string id;
    std::string name;
    SkillId skill = SkillId::coleta;
    float seconds = 0.5f;                // one run, at least 0.5
    float xp = 0.0f;                     // may be 0 or negative
    std::optional<std::uint16_t> tool;   // always an item with durability
    std::optional<std::string> station;  // piece id of the machine; none = by hand
    std::vector<ItemCount> inputs;       // ascending byte order of the item ids
    std::uint16_t output = 0;
    std::uint32_t qty = 1;  // at least 1

    bool operator==(const RecipeDef&) const = default;
};

struct RecipeTable {
    std::vector<RecipeDef> recipes;  // position = recipe index
    std::unordered_map<std::string, std::uint16_t> by_id;

    bool operator==(const RecipeTable&) const = default;
};

// Messages carry a recipe index, and a recipe's tool item, as an int16 whose
// -1 means none: indexes above 32767 would arrive as other values.
constexpr std::size_t MAX_RECIPES = 32768;
constexpr std::uint16_t MAX_TOOL_ITEM = 32767;

// One entry of "recipes.toml" as written.
struct RawRecipe {
    std::string id;
    std::string name;
    std::string skill;
    float seconds = 0.0f;
    float xp = 0.0f;
    std::optional<std::string> tool;
    std::optional<std::string> station;
    CountTable inputs;
    std::string output;
    std::uint32_t qty = 0;
};

// The top-level record of "recipes.toml".
struct RecipeFile {
    std::vector<RawRecipe> entries;
};

Result<RecipeFile> parse_recipe_file(std::string_view text);

// Reads "recipes.toml" at `path`, resolving skills and items; every error
// text begins with the path. Stations are checked later, against the pieces.
Result<RecipeTable> build_recipe_catalog(std::string_view path, const ItemTable& items);

}  // namespace ilvo
