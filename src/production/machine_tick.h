#pragma once
// Kilns at work: one step of one kiln as a pure function of its state, with
// the events its caller turns into panel refreshes, saves and XP awards.

#include "construction/piece_catalog.h"
#include "construction/placed_piece.h"
#include "crafting/recipe_catalog.h"
#include "items/item_catalog.h"
#include "production/machine_state.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ilvo {

inline constexpr std::string_view MACHINE_OUTPUT_FULL = "Saída cheia: retire o que já está pronto";

// A recipe this kiln's piece type makes, with its index in the catalogue.
struct StationRecipe {
    std::uint16_t index = 0;
    const RecipeDef* recipe = nullptr;  // into the catalogue the list was made from
};

// The recipes whose station is the piece type `station`, in catalogue order.
std::vector<StationRecipe> station_recipes(const RecipeTable& recipes, std::string_view station);

// The piece type's id, which recipes name as their station; empty for a type
// outside the catalogue.
std::string_view machine_station(const PieceTable& pieces, const PlacedPiece& piece);

// What one kiln's step needs beyond its state.
struct KilnContext {
    std::vector<StationRecipe> station_recipes;
    std::int64_t owner = 0;         // account holding the kiln's plot
    std::uint8_t kiln_quality = 0;  // of the kiln piece, 1 to 100
};

// The batch is done: its XP goes to the operator, if connected.
struct BatchDone {
    std::int64_t account = 0;
    SkillId skill = SkillId::coleta;
    float xp = 0.0f;
    std::string text;

    bool operator==(const BatchDone&) const = default;
};

// The kiln panel must be refreshed.
struct StatusChanged {
    bool operator==(const StatusChanged&) const = default;
};

// The kiln must be written to the database.
struct SaveMachine {
    bool operator==(const SaveMachine&) const = default;
};

using MachineEvent = std::variant<BatchDone, StatusChanged, SaveMachine>;

struct MachineStep {
    MachineState state;
    std::vector<MachineEvent> events;
};

// One step of `dt` seconds: counts a running job down, lands a finished batch
// in the output store, or starts the first recipe the input store can feed.
MachineStep tick_machine(const ItemTable& items, const KilnContext& context, MachineState state, float dt);

}  // namespace ilvo
