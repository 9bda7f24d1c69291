/*
 * Decides whether a player may build one piece and what it becomes. place_piece refuses on the
 * first failing check, then takes the materials from a copy of the inventory, sets the piece's
 * quality from the materials and the skill's current XP, gives it full hit points and awards XP.
 * The new inventory, skill set and piece come back together for the caller to store.
 */
#include "construction/place_piece.h"

#include "construction/piece_geometry.h"
#include "construction/piece_reach.h"
#include "items/inventory.h"
#include "items/material_lines.h"
#include "items/quality.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float XP_PER_BUILD = 1.0f;
constexpr float XP_PER_MATERIAL = 0.125f;

SkillId building_skill(PieceMaterial material) {
    // Wood builds train carpintaria; every other material trains alvenaria.
    return material == PieceMaterial::wood ? SkillId::carpintaria : SkillId::alvenaria;
}

// Touching is not overlapping: every comparison is strict.
bool body_overlaps(const Vec3& feet, const Aabb& box) {
    // The body is a box 0.6 m wide in x and z and 1.7 m tall, standing on the feet point.
    return feet.x + BODY_HALF_WIDTH > box.min.x && box.max.x > feet.x - BODY_HALF_WIDTH &&
           feet.z + BODY_HALF_WIDTH > box.min.z && box.max.z > feet.z - BODY_HALF_WIDTH &&
           feet.y + BODY_HEIGHT > box.min.y && box.max.y > feet.y;
}

bool somebody_in_the_way(const PieceDef& def, const PlacedPiece& candidate, const PlacementContext& context) {
    // Floors and stairs have no boxes, so they may go under anybody's feet.
    const std::vector<Aabb> boxes = piece_bounds(def, candidate, context.corner.x, context.corner.z).boxes;
    // The builder's own feet are in the list, so nobody can put a boxed piece where they
    // themselves stand.
    for (const Vec3& feet : context.everyone_feet) {
        for (const Aabb& box : boxes) {
            if (body_overlaps(feet, box)) return true;
        }
    }
    return false;
}

// Quality from the consumed materials' average and the building skill's level
// before this build's award.
std::uint8_t built_quality(std::span<const ConsumedStack> consumed, float xp) {
    // skill_level of the XP sets the factor applied to the materials' average quality.
    return product_quality(average_quality(consumed) * quality_factor(skill_level(xp)));
}

// 64-bit like the quality sums, so that huge stacks cannot wrap the count.
std::uint64_t consumed_quantity(std::span<const ConsumedStack> consumed) {
    std::uint64_t total = 0;
    for (const ConsumedStack& stack : consumed) total += stack.qty;
    return total;
}

}  // namespace

std::string piece_cost_lines(const ItemTable& items, const ItemSlots& inventory, const PieceDef& def) {
    return fmt::format("Faltam: {}", join_lines(missing_material_lines(def.cost, inventory, items)));
}

Result<PlacedOutcome> place_piece(const PlacementContext& context, const ItemSlots& inventory, const SkillSet& skills,
                                  const BuildRequest& request, std::int64_t now) {
    // Checked before indexing the table; validate_placement checks the type again on the
    // candidate.
    if (request.type >= context.pieces.pieces.size()) return Error{"Peça desconhecida"};
    const PieceDef& def = context.pieces.pieces[request.type];

    PlacedPiece candidate = candidate_piece(request);
    // A wall's rotation is part of its position and is checked as sent.
    if (!is_wall_kind(def.kind)) candidate.rot = static_cast<std::uint8_t>(candidate.rot % 4);

    // Counts pieces already on the plot, so the 1500th may still be added and the 1501st is
    // refused.
    if (context.plot_pieces.size() >= MAX_PIECES_PER_PLOT) {
        return Error{fmt::format("Limite de {} peças por lote", MAX_PIECES_PER_PLOT)};
    }
    if (Status placement = validate_placement(context.pieces, context.plot_pieces, candidate); !placement) {
        return std::move(placement).take_error();
    }
    if (!piece_in_reach(candidate, context.corner, context.feet)) return Error{"Longe demais para construir aí"};
    if (somebody_in_the_way(def, candidate, context)) return Error{"Tem alguém no caminho"};

    std::optional<TakeResult> taken = inventory_take_materials(inventory, def.cost);
    // On failure the refusal lists each material still missing.
    if (!taken) return Error{piece_cost_lines(context.items, inventory, def)};

    const SkillId skill = building_skill(def.material);
    candidate.quality = built_quality(taken->consumed, skills.skills[static_cast<std::size_t>(skill)].xp);
    candidate.hp = piece_max_hp(def, candidate);
    // Each consumed unit gives 0.125 XP on top of 1 per build: 8 units give 2 XP.
    const float xp = static_cast<float>(consumed_quantity(taken->consumed)) * XP_PER_MATERIAL + XP_PER_BUILD;
    return PlacedOutcome{add_xp(skills, skill, xp, now), std::move(taken->slots), candidate};
}

}  // namespace ilvo
