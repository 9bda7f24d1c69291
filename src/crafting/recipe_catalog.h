#pragma once
// The recipe catalogue, read once from "recipes.toml". Requests and replies
// name a recipe by its 16-bit index in `recipes`; stored jobs by its text id.

#include "items/item_stack.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ilvo {

struct RecipeDef {
    std::string id;
    std::string name;
    SkillId skill = SkillId::coleta;
    float seconds = 0.5f;                 // one run, at least 0.5
    float xp = 0.0f;                      // may be 0 or negative
    std::optional<std::uint16_t> tool;    // always an item with durability
    std::optional<std::string> station;   // piece id of the machine; none = by hand
    std::vector<ItemCount> inputs;        // ascending byte order of the item ids
    std::uint16_t output = 0;
    std::uint32_t qty = 1;                // at least 1

    bool operator==(const RecipeDef&) const = default;
};

struct RecipeTable {
    std::vector<RecipeDef> recipes;                      // position = recipe index
    std::unordered_map<std::string, std::uint16_t> by_id;

    bool operator==(const RecipeTable&) const = default;
};

}  // namespace ilvo
