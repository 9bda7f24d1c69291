#pragma once
// The decision to build one piece: every check in its fixed order, then the
// new piece's quality and hit points from the materials and the building
// skill, the materials taken and the XP awarded, all on copies. Nothing
// shared changes here; build_request stores the piece.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "construction/placement.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "scene/geometry.h"
#include "scene/zone.h"
#include "skills/skill_set.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ilvo {

constexpr std::size_t MAX_PIECES_PER_PLOT = 1500;
// The body that must not stand inside a new piece's boxes.
constexpr float BODY_HALF_WIDTH = 0.3f;
constexpr float BODY_HEIGHT = 1.7f;

// What place_piece reads.
struct PlacementContext {
    const PieceTable& pieces;
    const ItemTable& items;
    std::span<const PlacedPiece> plot_pieces;  // the builder's plot
    std::span<const Vec3> everyone_feet;       // every occupied player slot, the builder's included
    PlotCorner corner;                         // of the builder's plot
    Vec3 feet;                                 // the builder's
};

struct PlacedOutcome {
    SkillSet skills;
    ItemSlots inventory;
    PlacedPiece piece;  // id 0: not stored yet
};

// "Faltam: {}" with what the inventory lacks of the type's cost.
std::string piece_cost_lines(const ItemTable& items, const ItemSlots& inventory, const PieceDef& def);

// Known type, the plot's limit, the placement rule, reach, nobody in the way
// and materials, in that order; the first failure is the player's refusal.
Result<PlacedOutcome> place_piece(const PlacementContext& context, const ItemSlots& inventory, const SkillSet& skills,
                                  const BuildRequest& request, std::int64_t now);

}  // namespace ilvo
