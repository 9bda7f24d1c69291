#pragma once
// The production part of the world: the recipe catalogue, the state of every
// kiln (loaded plot or not) and who may use whose machines.

#include "construction/piece_catalog.h"
#include "crafting/recipe_catalog.h"
#include "items/item_stack.h"
#include "skills/skill_set.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace ilvo {

// The batch in progress, or waiting for room in the output store.
struct KilnJob {
    std::int64_t operator_account = 0;  // receives the batch's XP
    float remaining = 0.0f;             // seconds
    std::uint32_t qty = 0;              // output items of the batch
    std::uint16_t recipe = 0;           // index into the recipe catalogue
    std::uint8_t quality = 0;           // 1 to 100

    bool operator==(const KilnJob&) const = default;
};

// The player who last put something into the input store, with that
// player's skill factors L / (30 + L) at the moment of the deposit.
struct MachineOperator {
    std::int64_t account = 0;
    std::array<float, SKILL_COUNT> skill_factors{};

    bool operator==(const MachineOperator&) const = default;
};

struct MachineState {
    std::optional<KilnJob> job;
    std::optional<MachineOperator> machine_operator;  // not stored: empty after a restart
    ItemSlots input;
    ItemSlots output;
    std::string status;  // kiln panel text; not stored
    // The last write of this kiln failed; the next save of all kilns writes it
    // again, job or not.
    bool save_pending = false;

    bool operator==(const MachineState&) const = default;
};

// (owner, guest): the guest may use every machine on the owner's plot.
using MachinePermissions = std::set<std::pair<std::int64_t, std::int64_t>>;

struct ProductionState {
    RecipeTable recipes;
    std::unordered_map<std::uint32_t, MachineState> machines;  // by kiln piece id
    MachinePermissions permissions;

    bool operator==(const ProductionState&) const = default;
};

// An idle kiln with two stores of `slots` empty slots: what a new kiln gets.
MachineState new_machine_state(std::size_t slots);

// Slots of each of a kiln's two stores: its storage, at least 1.
std::size_t machine_store_slots(const PieceDef& def);

// A new kiln's state, replacing any state under the id.
void add_machine(ProductionState& production, std::uint32_t piece_id, const PieceDef& def);

}  // namespace ilvo
