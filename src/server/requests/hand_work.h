#pragma once
// Crafting by hand over time: a job makes one unit of a recipe each time its
// timer runs out, while the player stays where it started and the materials
// last. The request starts or stops it; the tick step advances it.

#include <cstdint>

#include "crafting/recipe_catalog.h"
#include "protocol/client_messages.h"
#include "scene/geometry.h"
#include "skills/skill_set.h"

namespace ilvo {

struct Server;
struct Tick;
struct PlayerSlot;

// The most units one request asks for.
constexpr std::uint16_t MAX_HAND_WORK_COUNT = 999;
// Farther than this from where the job started, in any direction, ends it.
constexpr float HAND_WORK_REACH = 2.0f;

struct HandWorkJob {
    bool active = false;
    float remaining = 0.0f;  // seconds until the next unit
    float total = 0.0f;      // seconds per unit, for display
    Vec3 start{};            // the feet when the job started
    std::uint16_t recipe = 0;
    std::uint16_t count = 0;  // units still to make
};

// Seconds per unit: a hand recipe's time falls toward half as the recipe's
// skill grows; a station recipe keeps its own.
float hand_work_duration(const RecipeDef& recipe, const SkillSet& skills);

// A CraftRequest of the player in the slot: a count of 0 stops the job,
// anything else starts a new one when the player can make the recipe now.
void handle_craft_request(Server& server, PlayerSlot& slot, const CraftRequest& request);

// Advances every connected human's job by one tick.
void run_hand_work(Server& server, const Tick& tick);

}  // namespace ilvo
