/*
 * Advances one kiln by one step as a pure function: it takes a state copy and returns the new
 * state plus the events the caller must act on. With a job running, `step_job` counts down and
 * then tries to place the finished batch in the output store, leaving the job at zero while the
 * store is full. With no job, `start_job` takes the inputs of the first station recipe the input
 * store can feed and fixes the batch quality and the XP receiver at that moment. Status events
 * fire only when the panel text actually changes.
 */
#include "production/machine_tick.h"

#include "items/inventory.h"
#include "items/inventory_text.h"
#include "items/material_lines.h"
#include "items/quality.h"

#include <fmt/format.h>

#include <algorithm>

namespace ilvo {
namespace {

// A tool batch is one stack per tool; any other batch is one stack the
// output store splits by stack size.
std::vector<ItemStack> batch_stacks(const ItemTable& items, const RecipeDef& recipe, const KilnJob& job,
                                    std::size_t output_slots) {
    // An output item outside the item table counts as having durability 0, so it becomes one plain
    // stack.
    const std::uint32_t durability = recipe.output < items.items.size() ? items.items[recipe.output].durability : 0;
    if (durability == 0) return {ItemStack{recipe.output, job.qty, 0, job.quality}};
    // Every tool needs an empty slot of its own, so one stack more than the
    // store has slots is as sure not to fit as any larger count.
    const std::size_t count = std::min<std::size_t>(job.qty, output_slots + 1);
    // Each tool is its own stack of 1, with uses derived from the batch quality and the item's
    // durability.
    return std::vector<ItemStack>(count,
                                  ItemStack{recipe.output, 1, new_tool_uses(job.quality, durability), job.quality});
}

// The lookup is by catalogue index, not by position in the station list.
const StationRecipe* find_station_recipe(const KilnContext& context, std::uint16_t index) {
    for (const StationRecipe& entry : context.station_recipes) {
        if (entry.index == index) return &entry;
    }
    return nullptr;
}

// Requires `state.job` to be set; `tick_machine` only calls this when it is.
MachineStep step_job(const ItemTable& items, const KilnContext& context, MachineState state, float dt) {
    MachineStep step{std::move(state), {}};
    KilnJob& job = *step.state.job;
    const float remaining = job.remaining - dt;
    if (remaining > 0.0f) {
        // For example, remaining 1.5 with dt 1.0 leaves 0.5 and nothing else happens.
        job.remaining = remaining;
        return step;
    }

    const StationRecipe* entry = find_station_recipe(context, job.recipe);
    if (entry == nullptr) {
        // The catalogue no longer gives this station that recipe.
        step.state.job.reset();
        step.events = {StatusChanged{}, SaveMachine{}};
        return step;
    }

    const RecipeDef& recipe = *entry->recipe;
    const std::vector<ItemStack> batch = batch_stacks(items, recipe, job, step.state.output.size());
    std::optional<ItemSlots> output = inventory_add_all(step.state.output, items, batch);
    // When the batch does not fit, the output store is left as it was and the job stays.
    if (!output) {
        // Waits at zero, so the next step tries again.
        job.remaining = 0.0f;
        // Only the first full step changes the status, so a blocked kiln does not send a refresh
        // every tick.
        if (step.state.status != MACHINE_OUTPUT_FULL) {
            step.state.status = MACHINE_OUTPUT_FULL;
            step.events = {StatusChanged{}};
        }
        return step;
    }

    const std::string text = fmt::format("Fornada pronta: {} {} (qualidade {})", job.qty,
                                         item_display_name(items, recipe.output), job.quality);
    // The award and its text are built before `job.reset()`, because they read the job.
    const BatchDone award{job.operator_account, recipe.skill, recipe.xp, text};
    step.state.output = std::move(*output);
    step.state.job.reset();
    step.state.status.clear();
    step.events = {award, StatusChanged{}, SaveMachine{}};
    return step;
}

// The kiln's quality counts as a tool's would.
std::uint8_t batch_quality(std::uint8_t kiln_quality, float average, float factor) {
    return product_quality(tool_quality_bonus(kiln_quality) + average * efficacy_quality_factor(factor));
}

std::string waiting_status(const ItemTable& items, const RecipeDef& recipe, const ItemSlots& input) {
    return fmt::format("Esperando: {}", join_lines(missing_material_lines(recipe.inputs, input, items)));
}

// Recipes are tried in catalogue order, and the first whose inputs can all be taken from the input
// store starts.
MachineStep start_job(const ItemTable& items, const KilnContext& context, MachineState state) {
    MachineStep step{std::move(state), {}};
    for (const auto& [index, recipe] : context.station_recipes) {
        std::optional<TakeResult> taken = inventory_take_materials(step.state.input, recipe->inputs);
        if (!taken) continue;
        const float average = average_quality(taken->consumed);
        const std::optional<MachineOperator>& filler = step.state.machine_operator;
        // With no operator, as after a restart, the plot owner receives the XP and the skill
        // factor is 0.
        const std::int64_t operator_account = filler ? filler->account : context.owner;
        // The recipe's skill id indexes the operator's factor array.
        const float factor = filler ? filler->skill_factors[static_cast<std::size_t>(recipe->skill)] : 0.0f;
        // The job starts with the recipe's full duration and is not counted down until the next
        // step.
        step.state.job = KilnJob{operator_account, recipe->seconds, recipe->qty, index,
                                 batch_quality(context.kiln_quality, average, factor)};
        step.state.input = std::move(taken->slots);
        step.state.status.clear();
        step.events = {StatusChanged{}, SaveMachine{}};
        return step;
    }

    // A kiln type with no recipes keeps its status untouched and emits nothing.
    if (context.station_recipes.empty()) return step;
    // The waiting text lists only the materials missing for the first station recipe.
    std::string status = waiting_status(items, *context.station_recipes.front().recipe, step.state.input);
    if (status != step.state.status) {
        step.state.status = std::move(status);
        step.events = {StatusChanged{}};
    }
    return step;
}

}  // namespace

std::vector<StationRecipe> station_recipes(const RecipeTable& recipes, std::string_view station) {
    std::vector<StationRecipe> found;
    for (std::size_t i = 0; i < recipes.recipes.size(); ++i) {
        const RecipeDef& recipe = recipes.recipes[i];
        // Recipes with no station never match, even when `station` is empty.
        if (recipe.station && *recipe.station == station) {
            // The catalogue index is narrowed to 16 bits to match `KilnJob::recipe`.
            found.push_back(StationRecipe{static_cast<std::uint16_t>(i), &recipe});
        }
    }
    return found;
}

std::string_view machine_station(const PieceTable& pieces, const PlacedPiece& piece) {
    return piece.type < pieces.pieces.size() ? std::string_view(pieces.pieces[piece.type].id) : std::string_view();
}

MachineStep tick_machine(const ItemTable& items, const KilnContext& context, MachineState state, float dt) {
    // Each call either counts down or lands a running job, or tries to start one, so a kiln never
    // finishes a batch and starts the next in the same step.
    return state.job ? step_job(items, context, std::move(state), dt) : start_job(items, context, std::move(state));
}

}  // namespace ilvo
