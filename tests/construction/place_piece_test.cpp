// Deciding a build: the order of the refusals, the quality of a new piece
// from its materials and the building skill, and the XP it awards.

#include "construction/place_piece.h"

#include "../support/piece_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using namespace test;

// These are the indices of the two items in items(), which the shortage messages name.
constexpr std::uint16_t STONE = 0;
constexpr std::uint16_t PLANK = 1;
// Passed to place_piece and expected back as the trained skill's last_used.
constexpr std::int64_t NOW = 1'700'000'000;
constexpr PlotCorner CORNER{-370.0f, -370.0f};

ItemTable items() {
    ItemTable table;
    table.items = {ItemDef{"pedra", "Pedra", 50, 0}, ItemDef{"tabua", "Tábua", 50, 0}};
    table.by_id = {{"pedra", STONE}, {"tabua", PLANK}};
    return table;
}

// Floors cost 4 stones; the wall kinds, chests and kilns 6 stones and a plank.
PieceTable priced_table() {
    PieceTable table = one_type_per_kind();
    for (PieceDef& def : table.pieces) {
        // Stairs are priced like floors, at 4 stones.
        def.cost = def.kind == PieceKind::floor || def.kind == PieceKind::stairs
                       ? std::vector<ItemCount>{{STONE, 4}}
                       : std::vector<ItemCount>{{STONE, 6}, {PLANK, 1}};
    }
    return table;
}

// The feet standing at a slot of the plot, on the level's floor.
Vec3 at_slot(float ax, float az, float level = 0.0f) { return Vec3{CORNER.x + ax, level * 3.0f, CORNER.z + az}; }

// Stacks fill the first slots in order, and the remaining slots stay empty.
ItemSlots inventory(std::vector<ItemStack> stacks) {
    ItemSlots slots(PLAYER_INVENTORY_SLOTS);
    for (std::size_t i = 0; i < stacks.size(); ++i) slots[i] = stacks[i];
    return slots;
}

// Fifty stones and fifty planks, more than any cost here, so materials never cause a refusal.
ItemSlots plenty() { return inventory({{STONE, 50, 0, 50}, {PLANK, 50, 0, 50}}); }

// All copies sit at the same slot, because only their number matters, for the piece limit.
Pieces floors(std::size_t count) { return Pieces(count, piece(1, FLOOR, 1, 1, 0)); }

// The field order matches the brace lists in the cases: the plot, every body's feet, the builder's
// feet, the held items, the request as type, x, z, level and rot, then skills.
struct Attempt {
    Pieces plot;
    std::vector<Vec3> everyone;
    Vec3 feet;
    ItemSlots held;
    BuildRequest request;
    SkillSet skills{};
};

Result<PlacedOutcome> attempt(const PieceTable& table, const ItemTable& item_table, const Attempt& a) {
    const PlacementContext context{table, item_table, a.plot, a.everyone, CORNER, a.feet};
    return place_piece(context, a.held, a.skills, a.request, NOW);
}

// Each refused case passes every earlier check and fails exactly one, which pins down the order:
// unknown type, the 1500-piece limit, an invalid slot (x 41), an occupied slot, missing support,
// reach, a body in the way, then materials.
TEST(PlacePiece, RefusalsInTheirOrder) {
    const PieceTable table = priced_table();
    const ItemTable item_table = items();
    const Vec3 near = at_slot(5.0f, 5.0f);
    const Vec3 far = at_slot(20.0f, 20.0f);
    const Vec3 inside_wall = at_slot(2.0f, 1.0f);  // on the edge a wall at (2, 1) stands on
    // Cases that hold no items show that the body refusal comes before any material check.
    const struct {
        const char* name;
        Attempt attempt;
        std::string refusal;  // empty: built
    } cases[] = {
        {"unknown type before the limit",
         {floors(1500), {}, near, plenty(), {UNKNOWN_TYPE, 1, 1, 0, 0}},
         "Peça desconhecida"},
        {"limit before the slot is looked at",
         {floors(1500), {}, near, plenty(), {FLOOR, 41, 1, 0, 0}},
         "Limite de 1500 peças por lote"},
        {"1499 pieces leave room",
         {floors(1499), {}, near, plenty(), {FLOOR, 41, 1, 0, 0}},
         "Posição inválida para esta peça"},
        {"occupied slot before reach",
         {{piece(1, FLOOR, 1, 1, 0)}, {}, far, plenty(), {FLOOR, 1, 1, 0, 0}},
         "Já existe uma peça aqui"},
        {"support before reach",
         {{}, {}, far, plenty(), {FLOOR, 1, 1, 1, 0}},
         "Precisa de uma parede embaixo para apoiar"},
        {"reach before somebody in the way",
         {{}, {inside_wall}, far, plenty(), {WALL, 2, 1, 0, 1}},
         "Longe demais para construir aí"},
        {"too high above the feet",
         {{wall(1, 0, 1, 0), wall(2, 0, 1, 1), wall(3, 0, 1, 2)}, {}, near, plenty(), {FLOOR, 1, 1, 3, 0}},
         "Longe demais para construir aí"},
        {"the builder's own body in a wall",
         {{}, {inside_wall}, inside_wall, {}, {WALL, 2, 1, 0, 1}},
         "Tem alguém no caminho"},
        {"another body in a chest",
         {{piece(1, FLOOR, 1, 1, 0)}, {near, at_slot(1.2f, 1.0f)}, near, {}, {CHEST, 1, 1, 0, 0}},
         "Tem alguém no caminho"},
        {"a floor under the builder's feet",
         {{}, {at_slot(1.0f, 1.0f)}, at_slot(1.0f, 1.0f), plenty(), {FLOOR, 1, 1, 0, 0}},
         ""},
        {"stairs under somebody's feet", {{}, {at_slot(1.0f, 1.0f)}, near, plenty(), {STAIRS, 1, 1, 0, 3}}, ""},
        {"standing on top of a wall",
         {{}, {Vec3{inside_wall.x, 3.0f, inside_wall.z}}, near, plenty(), {WALL, 2, 1, 0, 1}},
         ""},
        {"head just under a wall's foot",
         {{}, {Vec3{inside_wall.x, -1.7f, inside_wall.z}}, near, plenty(), {WALL, 2, 1, 0, 1}},
         ""},
        {"beside the wall", {{}, {at_slot(2.5f, 1.0f)}, near, plenty(), {WALL, 2, 1, 0, 1}}, ""},
        {"materials last",
         {{}, {}, near, inventory({{STONE, 1, 0, 50}, {STONE, 2, 0, 90}}), {WALL, 2, 1, 0, 1}},
         "Faltam: 3 Pedra, 1 Tábua"},
        {"only what is short",
         {{}, {}, near, inventory({{PLANK, 1, 0, 50}, {STONE, 5, 0, 50}}), {WALL, 2, 1, 0, 1}},
         "Faltam: 1 Pedra"},
    };
    for (const auto& c : cases) {
        const Result<PlacedOutcome> outcome = attempt(table, item_table, c.attempt);
        // The cases that build show that floors and stairs may go under a body, and that a wall
        // may stand beside a body, above a head or below feet.
        if (c.refusal.empty()) {
            EXPECT_TRUE(outcome.ok()) << c.name << ": " << outcome.error();
        } else {
            ASSERT_FALSE(outcome.ok()) << c.name;
            EXPECT_EQ(outcome.error(), c.refusal) << c.name;
        }
    }
}

// Floors and stairs keep rot modulo 4, so 6 becomes 2 and 5 becomes 1. A wall with rot 2, 3 or 5
// is refused as an invalid slot rather than reduced.
TEST(PlacePiece, RotationIsNormalisedForAllButWalls) {
    const PieceTable table = priced_table();
    const ItemTable item_table = items();
    const Vec3 near = at_slot(5.0f, 5.0f);
    const Result<PlacedOutcome> floor = attempt(table, item_table, {{}, {}, near, plenty(), {FLOOR, 1, 1, 0, 6}});
    ASSERT_TRUE(floor.ok()) << floor.error();
    EXPECT_EQ(floor->piece.rot, 2);
    const Result<PlacedOutcome> stairs = attempt(table, item_table, {{}, {}, near, plenty(), {STAIRS, 1, 1, 0, 5}});
    ASSERT_TRUE(stairs.ok()) << stairs.error();
    EXPECT_EQ(stairs->piece.rot, 1);
    for (const std::uint8_t rot : {2, 3, 5}) {
        const Result<PlacedOutcome> wall_piece =
            attempt(table, item_table, {{}, {}, near, plenty(), {WALL, 2, 1, 0, rot}});
        ASSERT_FALSE(wall_piece.ok()) << int(rot);
        EXPECT_EQ(wall_piece.error(), "Posição inválida para esta peça") << int(rot);
    }
}

// Item 900 is outside the two-item table, so the shortage names it "?". With nothing held, both
// costs are short in full.
TEST(PlacePiece, NamesItemsOutsideTheCatalogueWithAQuestionMark) {
    PieceTable table = priced_table();
    table.pieces[FLOOR].cost = {{STONE, 1}, {900, 2}};
    const Result<PlacedOutcome> outcome =
        attempt(table, items(), {{}, {}, at_slot(1.0f, 1.0f), {}, {FLOOR, 1, 1, 0, 0}});
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Faltam: 1 Pedra, 2 ?");
}

// Sets only this one skill's xp and peak, and every other skill keeps its default.
SkillSet skilled(SkillId skill, float xp) {
    SkillSet set;
    set.skills[static_cast<std::size_t>(skill)].xp = xp;
    set.skills[static_cast<std::size_t>(skill)].peak = xp;
    return set;
}

// Quality is the average quality of the consumed stones times a skill factor, rounded and held to
// at most 100. At level 0 the factor is 0.85, so 4 stones of 50 give 42.5, which rounds up to 43.
// The award is 1 + cost / 8 XP, so 4 stones give 1.5 and 50 million give 6,250,001.
TEST(PlacePiece, QualityFromMaterialsAndSkillBeforeTheAward) {
    const ItemTable item_table = items();
    // Mixed stacks are averaged per stone: (2 × 100 + 2 × 20) / 4 = 60, and 60 × 0.85 = 51. When
    // the cost is below what is held, the best stacks go first: two stones of 90 give 90 × 0.85 =
    // 76.5, which rounds to 77.
    const struct {
        const char* name;
        PieceMaterial material;
        std::uint32_t cost;  // stones
        ItemSlots held;
        SkillSet skills;
        std::uint8_t quality;
        float xp_award;
    } cases[] = {
        {"4 stones of 50 at level 0: 42.5 rounds up",
         PieceMaterial::stone,
         4,
         inventory({{STONE, 4, 0, 50}}),
         {},
         43,
         1.5f},
        {"average of mixed stacks",
         PieceMaterial::brick,
         4,
         inventory({{STONE, 2, 0, 100}, {STONE, 2, 0, 20}}),
         {},
         51,
         1.5f},
        {"best stones first",
         PieceMaterial::stone,
         2,
         inventory({{STONE, 5, 0, 10}, {STONE, 2, 0, 90}}),
         {},
         77,
         1.25f},
        {"level 10 (XP 200) gives 0.925", PieceMaterial::stone, 4, inventory({{STONE, 4, 0, 50}}),
         skilled(SkillId::alvenaria, 200.0f), 46, 1.5f},
        {"level 30 (XP 1400) gives 1.0", PieceMaterial::fired_brick, 4, inventory({{STONE, 4, 0, 100}}),
         skilled(SkillId::alvenaria, 1400.0f), 100, 1.5f},
        {"above 100 is clamped", PieceMaterial::stone, 1, inventory({{STONE, 1, 0, 100}}),
         skilled(SkillId::alvenaria, 1e9f), 100, 1.125f},
        {"quality 1 stays 1", PieceMaterial::stone, 1, inventory({{STONE, 1, 0, 1}}), {}, 1, 1.125f},
        {"no cost gives quality 1 and 1 XP",
         PieceMaterial::stone,
         0,
         {},
         skilled(SkillId::alvenaria, 1400.0f),
         1,
         1.0f},
        {"wood draws on carpintaria", PieceMaterial::wood, 4, inventory({{STONE, 4, 0, 50}}),
         skilled(SkillId::carpintaria, 1400.0f), 50, 1.5f},
        {"stone ignores carpintaria", PieceMaterial::stone, 4, inventory({{STONE, 4, 0, 50}}),
         skilled(SkillId::carpintaria, 1400.0f), 43, 1.5f},
        // 5e9 quality points would wrap a 32-bit sum down to 14.1 on average.
        {"fifty million stones of 100",
         PieceMaterial::stone,
         50'000'000,
         inventory({{STONE, 50'000'000, 0, 100}}),
         {},
         85,
         6'250'001.0f},
    };
    // Only the floor's material and stone cost change per case, and the rest of priced_table stays
    // as it is.
    for (const auto& c : cases) {
        PieceTable table = priced_table();
        table.pieces[FLOOR].material = c.material;
        table.pieces[FLOOR].cost = c.cost > 0 ? std::vector<ItemCount>{{STONE, c.cost}} : std::vector<ItemCount>{};
        const Result<PlacedOutcome> outcome =
            attempt(table, item_table, {{}, {}, at_slot(1.0f, 1.0f), c.held, {FLOOR, 1, 1, 0, 0}, c.skills});
        ASSERT_TRUE(outcome.ok()) << c.name << ": " << outcome.error();

        EXPECT_EQ(outcome->piece.quality, c.quality) << c.name;
        // Hit points are the floor's maximum of 100 × (quality / 100 + 0.5), so quality 43 gives
        // 93.
        EXPECT_EQ(outcome->piece.hp, 100.0f * (static_cast<float>(c.quality) / 100.0f + 0.5f)) << c.name;
        EXPECT_EQ(outcome->piece.id, 0u) << c.name;

        // Wood trains carpintaria and every other material trains alvenaria, as the two cases with
        // carpintaria XP show.
        const SkillId trained = c.material == PieceMaterial::wood ? SkillId::carpintaria : SkillId::alvenaria;
        const SkillProgress& before = c.skills.skills[static_cast<std::size_t>(trained)];
        const SkillProgress& after = outcome->skills.skills[static_cast<std::size_t>(trained)];
        EXPECT_EQ(after.xp, before.xp + c.xp_award) << c.name;
        EXPECT_EQ(after.last_used, NOW) << c.name;
        // The trained skill is reset to its old value, so the comparison proves that no other
        // skill moved.
        SkillSet others = outcome->skills;
        others.skills[static_cast<std::size_t>(trained)] = before;
        EXPECT_EQ(others, c.skills) << c.name << ": only the building skill changes";

        // The sums are 64-bit. Every case holds only stones, so what is left must be exactly what
        // was held minus the cost.
        std::uint64_t stones_left = 0;
        for (const auto& slot : outcome->inventory) stones_left += slot ? slot->qty : 0;
        std::uint64_t stones_held = 0;
        for (const auto& slot : c.held) stones_held += slot ? slot->qty : 0;
        EXPECT_EQ(stones_left, stones_held - c.cost) << c.name;
    }
}

// Quality 43 comes from plenty()'s stacks of 50 at level 0. A door at odd x and even z with rot 0
// lies on a z edge and runs along x.
TEST(PlacePiece, TheNewPieceKeepsTheRequestedSlot) {
    const Result<PlacedOutcome> outcome =
        attempt(priced_table(), items(), {{}, {}, at_slot(11.0f, 21.0f), plenty(), {WALL_DOOR, 11, 20, 0, 0}});
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->piece, (PlacedPiece{0, outcome->piece.hp, WALL_DOOR, 11, 20, 0, 0, 43}));
}

}  // namespace
}  // namespace ilvo
