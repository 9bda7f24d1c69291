/*
 * Checks and performs the crafting of one unit of a hand recipe. requirement_text gives the first
 * reason a recipe cannot be made now. check_recipe_request and craft_request resolve a request's
 * recipe index, and craft_by_hand does the work on copies of the inventory and skills, returning
 * them with a notice. craft_request then writes the player through save_player and returns the
 * outcome only when that write succeeds, so a caller that applies it never holds an unsaved craft.
 */
#include "game/hand_crafting.h"

#include "game/player_save.h"
#include "game/world.h"
#include "items/inventory.h"
#include "items/inventory_text.h"
#include "items/material_lines.h"
#include "items/quality.h"

#include <fmt/format.h>

#include <cstddef>
#include <vector>

namespace ilvo {
namespace {

// The output of one unit as one stack. Adding it fills the same slots as
// adding its units one by one (a tool, whose stack holds one, takes a slot
// per unit), and finds out that a large quantity cannot fit without building
// a stack per unit.
ItemStack output_stack(const ItemTable& items, const RecipeDef& recipe, std::uint8_t quality) {
    // An output id outside the item table counts as durability 0, so the stack is built with no
    // tool uses rather than by reading past the table.
    const std::uint32_t durability = recipe.output < items.items.size() ? items.items[recipe.output].durability : 0;
    const std::uint16_t uses = durability > 0 ? new_tool_uses(quality, durability) : 0;
    return ItemStack{recipe.output, recipe.qty, uses, quality};
}

}  // namespace

// Reasons are tried in a fixed order and only the first is reported: a station recipe never
// reaches the tool or material checks, and a missing tool hides any missing materials.
std::optional<std::string> requirement_text(const World& world, const RecipeDef& recipe, const ItemSlots& inventory) {
    if (recipe.station) return fmt::format("{}: isso se faz numa máquina", recipe.name);
    if (recipe.tool && !best_tool_slot(inventory, *recipe.tool)) {
        return fmt::format("Precisa de: {}", item_display_name(world.item_table, *recipe.tool));
    }
    const std::vector<std::string> missing = missing_material_lines(recipe.inputs, inventory, world.item_table);
    if (!missing.empty()) return fmt::format("Faltam: {}", join_lines(missing));
    return std::nullopt;
}

Result<const RecipeDef*> check_recipe_request(const World& world, const Actor& actor, std::uint16_t recipe) {
    const std::vector<RecipeDef>& recipes = world.production.recipes.recipes;
    if (recipe >= recipes.size()) return Error{"Receita desconhecida"};
    const RecipeDef& def = recipes[recipe];
    if (std::optional<std::string> missing = requirement_text(world, def, actor.inventory)) {
        return Error{std::move(*missing)};
    }
    return &def;
}

Result<CraftOutcome> craft_request(World& world, const Actor& actor, std::uint16_t recipe, std::int64_t now) {
    const std::vector<RecipeDef>& recipes = world.production.recipes.recipes;
    if (recipe >= recipes.size()) return Error{"Receita desconhecida"};
    // craft_by_hand repeats the requirement checks itself, so this path needs no separate
    // check_recipe_request call.
    Result<CraftOutcome> outcome = craft_by_hand(world, recipes[recipe], actor.inventory, actor.skills, now);
    if (!outcome) return outcome;
    if (Status saved = save_player(world, actor, *outcome); !saved) return save_refusal(saved.error());
    return outcome;
}

Result<CraftOutcome> craft_by_hand(const World& world, const RecipeDef& recipe, const ItemSlots& inventory,
                                   const SkillSet& skills, std::int64_t now) {
    if (std::optional<std::string> missing = requirement_text(world, recipe, inventory)) {
        return Error{std::move(*missing)};
    }
    // Materials are taken before the tool is looked up, so the tool slot below is an index into
    // the slots left after the take, which is what `result` holds.
    std::optional<TakeResult> taken = inventory_take_materials(inventory, recipe.inputs);
    if (!taken) return Error{"Faltam materiais"};

    const ItemTable& items = world.item_table;
    ItemSlots result = std::move(taken->slots);
    const std::optional<std::size_t> tool_slot = recipe.tool ? best_tool_slot(result, *recipe.tool) : std::nullopt;
    const float bonus = tool_slot ? tool_quality_bonus(result[*tool_slot]->quality) : 0.0f;
    const float level = skill_level(skills.skills[static_cast<std::size_t>(recipe.skill)].xp);
    // The skill level scales the average quality of the consumed materials, and the tool's bonus
    // is added on top; a recipe without a tool adds 0.
    const std::uint8_t quality = product_quality(quality_factor(level) * average_quality(taken->consumed) + bonus);

    std::string remark;
    if (tool_slot) {
        WearResult worn = wear_tool(result, *tool_slot);
        result = std::move(worn.slots);
        if (worn.broke) remark = fmt::format(" — {} quebrou", item_display_name(items, *recipe.tool));
    }
    AddResult added = inventory_add(items, result, output_stack(items, recipe, quality));
    // Refusing here also drops the taken materials and the worn tool, since every change so far
    // was made on local copies.
    if (added.leftover > 0) return Error{"Inventário cheio"};

    std::string notice = fmt::format("+{} {} (qualidade {}){}", recipe.qty, item_display_name(items, recipe.output),
                                     static_cast<int>(quality), remark);
    return CraftOutcome{std::move(added.slots), add_xp(skills, recipe.skill, recipe.xp, now), std::move(notice)};
}

}  // namespace ilvo
