#pragma once
// Working resource nodes. A harvest checks the node, takes three draws from
// the world's random state and hands them to the yield rules: which item
// comes out and how good it is depends on the node's kind, the danger zone,
// the player's gathering skill and the tool the player carries. The player's
// inventory and skills come back new; the caller stores them.

#include "common/result.h"
#include "game/actor.h"
#include "items/item_stack.h"
#include "scene/layout.h"
#include "skills/skill_set.h"

#include <cstdint>

namespace ilvo {

struct World;

// Horizontal margin beyond a node's radius within which it can be worked.
constexpr float GATHER_REACH = 2.2f;
constexpr float GATHER_XP = 2.0f;
// Quality lost when working a node without its tool.
constexpr float NO_TOOL_PENALTY = -5.0f;

// The three draws of one harvest: r1 picks a debris heap's item, r2 the
// quality within the range, r3 a double yield.
struct GatherDraws {
    float r1 = 0.0f;
    float r2 = 0.0f;
    float r3 = 0.0f;
};

struct GatherOutcome {
    PlayerChange player;     // coleta trained, with the notice
    bool tool_used = false;  // a tool of the node's kind was found and worn
};

// Works node `node` (an index from the request) from the player's feet. On
// success the player's inventory and skills are written and the node has lost
// one unit. The draws are taken once the node is known to be in reach and not
// spent, and stay taken when the yield fails; a failed write refuses with
// "Erro ao salvar: {}" and leaves the node, the draws and the player as they were.
Result<GatherOutcome> harvest_node(World& world, const Actor& actor, std::uint32_t node, std::int64_t now);

// The yield of one success: item, quality, count, tool wear, XP and notice.
// Reads only the world's item catalogue.
Result<GatherOutcome> gather_from_node(const World& world, NodeKind kind, std::uint8_t danger, GatherDraws draws,
                                       const ItemSlots& inventory, const SkillSet& skills, std::int64_t now);

}  // namespace ilvo
