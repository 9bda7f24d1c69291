#pragma once
// The messages of an accepted login: what the joining player receives, in
// send order, and what every other logged-in client learns of it. Channel 1
// may hand them over in another order; no reader depends on this one.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "construction/piece_catalog.h"
#include "crafting/recipe_catalog.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "protocol/appearance.h"
#include "protocol/message.h"
#include "protocol/server_messages.h"
#include "sim/movement.h"
#include "skills/offline_training.h"
#include "skills/skill_set.h"

namespace ilvo {

// Offline training reported at login only when it gave at least this much XP.
constexpr float OFFLINE_REPORT_MIN_XP = 1.0f;

// The joining player as the login accepted it.
struct Joiner {
    std::uint16_t slot = 0;
    std::string name;  // the account's stored name
    Appearance appearance;
    MoveState pose;          // the spawn
    std::uint16_t plot = 0;  // the plot it was given
    ItemSlots inventory;
    SkillSet skills;
    std::optional<OfflineTrainingGain> offline_training;
};

// What the server shows every joiner.
struct JoinWorld {
    const ItemTable& items;
    const PieceTable& pieces;
    const RecipeTable& recipes;
    std::uint32_t snapshot_hz = 0;  // Welcome carries its low 8 bits
    // Every other occupied plot with its owner's slot, in plot order.
    std::span<const PlotOwner> plot_owners;
    // Every other occupied player slot, in slot order.
    std::span<const PlayerInfo> players;
};

struct JoinMessages {
    std::vector<Message> to_joiner;
    std::vector<Message> to_others;  // the same to each, in this order
};

// To the joiner: Welcome, ItemNames, PieceCatalog, RecipeCatalog, Inventory,
// Skills, the offline-training Notice when it gave at least 1 XP, the plot
// owners, the PlotOwner of its own plot, the Notice naming that plot, the
// other players' PlayerInfo. To the others: the PlotOwner of the joiner's
// plot and the joiner's PlayerInfo as a human.
JoinMessages build_join_sequence(const Joiner& joiner, const JoinWorld& world);

// "Treino offline: +{} XP em {} ({} h)" with the XP without decimals, the
// skill's display name and the hours with one decimal.
std::string offline_training_text(const OfflineTrainingGain& gain);

// "Seu lote foi carregado na vaga {}" with the plot index + 1.
std::string plot_loaded_text(std::uint16_t plot);

}  // namespace ilvo
