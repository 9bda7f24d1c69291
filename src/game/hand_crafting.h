#pragma once
// Crafting by hand: one unit of a recipe without a station at a time. The
// checks say what is missing; a unit takes the materials (best quality
// first), wears the recipe's tool, and makes its output in a quality set by
// the materials, the crafting skill and the tool. The player's new inventory
// and skills are written before they come back; nothing else of the World
// changes.

#include "common/result.h"
#include "crafting/recipe_catalog.h"
#include "game/actor.h"
#include "items/item_stack.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ilvo {

struct World;

// The new inventory, the recipe's skill trained and the notice.
using CraftOutcome = PlayerChange;

// None when the recipe can be made by hand now; else why not: a station
// recipe, a missing tool, or the materials lacking ("Faltam: {}").
std::optional<std::string> requirement_text(const World& world, const RecipeDef& recipe, const ItemSlots& inventory);

// The recipe at `recipe` (an index from the request) when the player can
// make it by hand now.
Result<const RecipeDef*> check_recipe_request(const World& world, const Actor& actor, std::uint16_t recipe);

// One unit of the recipe at `recipe` (an index from the request), written
// with the player before it counts; a failed write refuses with
// "Erro ao salvar: {}".
Result<CraftOutcome> craft_request(World& world, const Actor& actor, std::uint16_t recipe, std::int64_t now);

// One unit: materials, tool wear, output and XP, all or nothing, on copies.
Result<CraftOutcome> craft_by_hand(const World& world, const RecipeDef& recipe, const ItemSlots& inventory,
                                   const SkillSet& skills, std::int64_t now);

}  // namespace ilvo
