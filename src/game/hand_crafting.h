#pragma once
// Crafting by hand: one unit of a recipe without a station at a time. The
// checks say what is missing; a unit takes the materials (best quality
// first), wears the recipe's tool, and makes its output in a quality set by
// the materials, the crafting skill and the tool. The player's inventory and
// skills come back new; the caller stores them, and the World is not changed.

#include "common/result.h"
#include "crafting/recipe_catalog.h"
#include "items/item_stack.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ilvo {

struct World;

struct CraftOutcome {
    SkillSet skills;
    ItemSlots inventory;
    std::string notice;
};

// None when the recipe can be made by hand now; else why not: a station
// recipe, a missing tool, or the materials lacking ("Faltam: {}").
std::optional<std::string> requirement_text(const World& world, const RecipeDef& recipe, const ItemSlots& inventory);

// The recipe at `recipe` (an index from the request) when it can be made now.
Result<const RecipeDef*> check_recipe_request(const World& world, std::uint16_t recipe, const ItemSlots& inventory);

// One unit of the recipe at `recipe` (an index from the request).
Result<CraftOutcome> craft_request(const World& world, std::uint16_t recipe, const ItemSlots& inventory,
                                   const SkillSet& skills, std::int64_t now);

// One unit: materials, tool wear, output and XP, all or nothing.
Result<CraftOutcome> craft_by_hand(const World& world, const RecipeDef& recipe, const ItemSlots& inventory,
                                   const SkillSet& skills, std::int64_t now);

}  // namespace ilvo
