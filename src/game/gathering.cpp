/*
 * Works out and applies one harvest of a resource node. harvest_node checks the node index, the
 * reach and the remaining amount, then draws three numbers from a copy of the world's random
 * state. gather_from_node takes those draws and picks the item and quality range, applies danger,
 * tool and gathering skill, adds the stack, wears the tool and writes the notice. Only a
 * successful player save commits the new random state and takes one unit from the node.
 */
#include "game/gathering.h"

#include "common/utf8_text.h"
#include "game/player_save.h"
#include "game/world.h"
#include "game/world_random.h"
#include "items/inventory.h"
#include "items/quality.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace ilvo {
namespace {

// One yield choice: the item's text id, its base quality range, and the text id of the tool that
// works the node.
struct YieldRow {
    std::string_view item;
    float low = 0.0f;  // quality range
    float high = 0.0f;
    std::string_view tool;
};

// Clay, stone and trees ignore r1. A debris heap uses it as a weighted pick: below 0.15 a
// recovered brick (15%), below 0.45 stone (30%), else rubble (55%).
YieldRow yield_row(NodeKind kind, float r1) {
    switch (kind) {
        case NodeKind::clay_deposit: return {"argila", 20.0f, 70.0f, "pa"};
        case NodeKind::stone_deposit: return {"pedra", 20.0f, 70.0f, "picareta"};
        case NodeKind::tree: return {"madeira", 20.0f, 70.0f, "machado"};
        case NodeKind::debris_heap: break;
    }
    if (r1 < 0.15f) return {"tijolo_recuperado", 10.0f, 70.0f, "pa"};
    if (r1 < 0.45f) return {"pedra", 20.0f, 80.0f, "pa"};
    return {"entulho", 10.0f, 60.0f, "pa"};
}

// The danger zone yields better: both ends raised by 25, the top capped at
// 100 and the bottom at 95.
YieldRow raise_for_danger(YieldRow row) {
    // A tree's 20 to 70 becomes 45 to 95, and a debris heap's stone range of 20 to 80 becomes 45
    // to 100, since 105 is capped.
    row.high = std::min(row.high + 25.0f, 100.0f);
    row.low = std::min(row.low + 25.0f, 95.0f);
    return row;
}

}  // namespace

Result<GatherOutcome> gather_from_node(const World& world, NodeKind kind, std::uint8_t danger, GatherDraws draws,
                                       const ItemSlots& inventory, const SkillSet& skills, std::int64_t now) {
    YieldRow row = yield_row(kind, draws.r1);
    if (danger != 0) row = raise_for_danger(row);
    // r2 interpolates within the range; r2 = 0.5 on a 20 to 70 range gives a base of 45.
    const float base = row.low + draws.r2 * (row.high - row.low);

    const ItemTable& items = world.item_table;
    const std::optional<std::uint16_t> yield = find_item(items, row.item);
    // An item missing from the catalogue is an error that names it, not a silent skip.
    if (!yield) return Error{fmt::format("item '{}' missing from items.toml", row.item)};
    const std::optional<std::uint16_t> tool = find_item(items, row.tool);
    // When the catalogue lacks the tool, or the player carries none, tool_slot stays empty.
    const std::optional<std::size_t> tool_slot = tool ? best_tool_slot(inventory, *tool) : std::nullopt;
    // A carried tool adds a bonus from its own quality, and working without one costs
    // NO_TOOL_PENALTY, that is 5 points.
    const float bonus = tool_slot ? tool_quality_bonus(inventory[*tool_slot]->quality) : NO_TOOL_PENALTY;

    const float level = skill_level(skills.skills[static_cast<std::size_t>(SkillId::coleta)].xp);
    const float efficacy = skill_efficacy(level);
    // The skill efficacy scales the base, and the tool term is added before product_quality turns
    // the sum into a stored quality.
    const std::uint8_t quality = product_quality(base * efficacy_quality_factor(efficacy) + bonus);
    // The yield is doubled when r3 is below half the efficacy; an efficacy of 0.6 doubles whenever
    // r3 < 0.3.
    const std::uint32_t count = draws.r3 < 0.5f * efficacy ? 2 : 1;

    AddResult added = inventory_add(items, inventory, ItemStack{*yield, count, 0, quality});
    // Any leftover refuses the whole harvest, so a partial add is never kept.
    if (added.leftover > 0) return Error{"Inventário cheio"};

    std::string remark;
    ItemSlots result = std::move(added.slots);
    if (tool_slot) {
        // The add only fills empty slots or tops up stacks of the yield, so
        // the tool is still where it was found.
        WearResult worn = wear_tool(result, *tool_slot);
        result = std::move(worn.slots);
        if (worn.broke) remark = fmt::format(" — {} quebrou", item_display_name(items, *tool));
    } else if (tool) {
        // The catalogue knows the tool, but the player carries none.
        remark = fmt::format(" — sem {}: devagar e pior", lower_case_text(item_display_name(items, *tool)));
    }
    std::string notice = fmt::format("+{} {} (qualidade {}){}", count, item_display_name(items, *yield),
                                     static_cast<int>(quality), remark);
    return GatherOutcome{
        PlayerChange{std::move(result), add_xp(skills, SkillId::coleta, GATHER_XP, now), std::move(notice)},
        tool_slot.has_value()};
}

Result<GatherOutcome> harvest_node(World& world, const Actor& actor, std::uint32_t node, std::int64_t now) {
    // The node is an index taken from the request, so it is bounds-checked before use.
    if (node >= world.nodes.size()) return Error{"Alvo inválido"};
    ResourceNode& target = world.nodes[node];
    // Only horizontal distance counts; the node is placed at height 0 and the player's height is
    // ignored.
    if (horizontal_distance(actor.feet, Vec3{target.x, 0.0f, target.z}) > target.radius + GATHER_REACH) {
        return Error{"Longe demais"};
    }
    if (target.amount < 1.0f) return Error{"Este recurso está esgotado por enquanto"};

    // The draws come from a local copy. world.rng is written back only after a failed yield or a
    // successful save, so after a failed save the next harvest takes the same draws.
    std::uint64_t rng = world.rng;
    GatherDraws draws;
    draws.r1 = next_random(rng);
    draws.r2 = next_random(rng);
    draws.r3 = next_random(rng);
    Result<GatherOutcome> outcome =
        gather_from_node(world, target.kind, target.danger, draws, actor.inventory, actor.skills, now);
    if (!outcome) {
        // A yield that fails, for example on a full inventory, still uses up the draws.
        world.rng = rng;
        return outcome;
    }
    if (Status saved = save_player(world, actor, outcome->player); !saved) return save_refusal(saved.error());
    world.rng = rng;
    // The amount is a float; once it drops below 1 the check above refuses the node.
    target.amount -= 1.0f;
    return outcome;
}

}  // namespace ilvo
