// Working resource nodes: the yield table with its danger caps, the tool bonus,
// penalty and wear, double yields, XP, the notices, and the checks of a
// harvest with the world's random state fixed.

#include "game/gathering.h"
#include "../support/world_test.h"
#include "game/world.h"
#include "game/world_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace ilvo {
namespace {

// Tests gather_from_node and harvest_node. gather_from_node turns a node kind, a danger flag,
// three draws, an inventory and skills into one yield stack, tool wear, XP and a notice. For
// debris heaps, draw r1 picks the item, r2 places the quality within the item's range, and r3
// decides a double yield. harvest_node first checks the node index, horizontal reach and the
// remaining amount. Only then does it draw from world().rng and spend one unit. The Harvest tests
// fix that state to GOLDEN_STATE so that their results are known.
constexpr std::int64_t NOW = test::TEST_NOW;
// Draws 0.8597941, 0.3943013, 0.4805878 in this order.
constexpr std::uint64_t GOLDEN_STATE = 0x9E3779B97F4A7C15;
// The largest draw there is.
constexpr float TOP_DRAW = 0.99999994f;

// Skill 0 is the one gathering trains, with its XP set by the caller. Skill 2, the olaria training
// and checked are set only to show a gather leaves them alone. The first field of a SkillProgress
// becomes NOW once trained.
SkillSet gatherer(float xp) {
    SkillSet skills;
    skills.skills[0] = SkillProgress{100, xp, xp};
    skills.skills[2] = SkillProgress{200, 55.0f, 60.0f};
    skills.training = SkillId::olaria;
    skills.checked = 300;
    return skills;
}

class Gathering : public test::WorldTest {
protected:
    // An inventory whose only content is the given tool in slot 2.
    ItemSlots with_tool(const char* tool, std::uint8_t quality, std::uint16_t uses = 20) {
        ItemSlots slots(PLAYER_INVENTORY_SLOTS);
        // A null tool gives an all-empty inventory. Otherwise the tool sits in slot 2 with 20 uses
        // unless given.
        if (tool != nullptr) slots[2] = ItemStack{item(tool), 1, uses, quality};
        return slots;
    }
};

TEST_F(Gathering, YieldTableQualityAndToolRows) {
    struct Case {
        const char* what;
        NodeKind kind;
        std::uint8_t danger;
        GatherDraws draws;
        float xp;
        const char* tool;  // carried in slot 2, quality below
        std::uint8_t tool_quality;
        const char* yield;
        std::uint32_t count;
        int quality;
        bool tool_used;
    };
    // Worked through the formula: clay 20-70 at r2 0.5 gives 45, and with J 0 that is 45 x 0.85 =
    // 38.25, so 38. The tool bonus is (quality - 50) / 10: +5 at 100, 0 at 50, and -5 at 0 or with
    // no fitting tool. Danger clay gives 70 x 0.85 = 59.5, which rounds up to 60. At level 10, J
    // 0.25 makes the factor 0.925, so 45 becomes 41.6 and then 42. The yield doubles when r3 < J /
    // 2 = 0.125.
    const Case cases[] = {
        // quality = round((low + r2 (high - low)) (0.3 J + 0.85) + bonus)
        {"clay 20-70 with a spade of 50: 45 x 0.85",
         NodeKind::clay_deposit,
         0,
         {0.9f, 0.5f, 0.0f},
         0,
         "pa",
         50,
         "argila",
         1,
         38,
         true},
        {"clay in the danger zone: 45-95",
         NodeKind::clay_deposit,
         1,
         {0.0f, 0.5f, 0.0f},
         0,
         "pa",
         50,
         "argila",
         1,
         60,
         true},
        {"clay in the danger zone at its lowest",
         NodeKind::clay_deposit,
         1,
         {0.0f, 0.0f, 0.0f},
         0,
         "pa",
         50,
         "argila",
         1,
         38,
         true},
        {"debris below 0.15 gives recovered brick 10-70",
         NodeKind::debris_heap,
         0,
         {0.1499f, 0.5f, 0.0f},
         0,
         "pa",
         50,
         "tijolo_recuperado",
         1,
         34,
         true},
        {"debris at 0.15 gives stone 20-80, 42.5 rounds up",
         NodeKind::debris_heap,
         0,
         {0.15f, 0.5f, 0.0f},
         0,
         "pa",
         50,
         "pedra",
         1,
         43,
         true},
        {"debris at 0.45 gives rubble 10-60",
         NodeKind::debris_heap,
         0,
         {0.45f, 0.5f, 0.0f},
         0,
         "pa",
         50,
         "entulho",
         1,
         30,
         true},
        {"danger-zone debris stone 45-100 at its lowest",
         NodeKind::debris_heap,
         1,
         {0.2f, 0.0f, 0.0f},
         0,
         "pa",
         50,
         "pedra",
         1,
         38,
         true},
        {"danger-zone debris stone 45-100 at its highest",
         NodeKind::debris_heap,
         1,
         {0.2f, TOP_DRAW, 0.0f},
         0,
         "pa",
         50,
         "pedra",
         1,
         85,
         true},
        {"stone deposit with a pickaxe of 100: +5",
         NodeKind::stone_deposit,
         0,
         {0.0f, 0.5f, 0.0f},
         0,
         "picareta",
         100,
         "pedra",
         1,
         43,
         true},
        {"tree with an axe of 0: -5, still worn",
         NodeKind::tree,
         0,
         {0.0f, 0.5f, 0.0f},
         0,
         "machado",
         0,
         "madeira",
         1,
         33,
         true},
        {"a stone deposit's tool is the pickaxe, not the spade",
         NodeKind::stone_deposit,
         0,
         {0.0f, 0.5f, 0.0f},
         0,
         "pa",
         100,
         "pedra",
         1,
         33,
         false},
        {"no tool: -5", NodeKind::clay_deposit, 0, {0.0f, 0.5f, 0.0f}, 0, nullptr, 0, "argila", 1, 33, false},
        {"level 0 never doubles", NodeKind::clay_deposit, 0, {0.0f, 0.5f, 0.0f}, 0, "pa", 50, "argila", 1, 38, true},
        {"level 10 (J 0.25) doubles below 0.125",
         NodeKind::clay_deposit,
         0,
         {0.0f, 0.5f, 0.1249f},
         200,
         "pa",
         50,
         "argila",
         2,
         42,
         true},
        {"level 10 does not double at 0.125",
         NodeKind::clay_deposit,
         0,
         {0.0f, 0.5f, 0.125f},
         200,
         "pa",
         50,
         "argila",
         1,
         42,
         true},
        {"never above 100", NodeKind::debris_heap, 1, {0.2f, TOP_DRAW, 0.9f}, 1e9f, "pa", 100, "pedra", 1, 100, true},
    };
    for (const Case& c : cases) {
        const ItemSlots inventory = with_tool(c.tool, c.tool_quality);
        // A fresh inventory and gatherer for each case, so no wear or XP carries between rows.
        const Result<GatherOutcome> outcome =
            gather_from_node(world(), c.kind, c.danger, c.draws, inventory, gatherer(c.xp), NOW);
        ASSERT_TRUE(outcome.ok()) << c.what << ": " << outcome.error();
        EXPECT_EQ(outcome->player.inventory[0],
                  (ItemStack{item(c.yield), c.count, 0, static_cast<std::uint8_t>(c.quality)}))
            << c.what;
        EXPECT_EQ(outcome->tool_used, c.tool_used) << c.what;
        if (c.tool != nullptr) {
            ASSERT_TRUE(outcome->player.inventory[2]) << c.what;
            // A tool loses exactly one use when it was the node's tool, and none otherwise, as
            // with the spade on a stone deposit.
            EXPECT_EQ(outcome->player.inventory[2]->uses, inventory[2]->uses - (c.tool_used ? 1 : 0)) << c.what;
        }
    }
}

TEST_F(Gathering, NoticesNameTheYieldAndTheTool) {
    struct Case {
        const char* what;
        ItemSlots inventory;
        std::string notice;
        bool tool_left;
    };
    const Case cases[] = {
        {"with the spade", with_tool("pa", 50), "+1 Argila (qualidade 38)", true},
        {"without: the tool's name in lower case", with_tool(nullptr, 0),
         "+1 Argila (qualidade 33) — sem pá: devagar e pior", false},
        {"the spade's last use", with_tool("pa", 50, 1), "+1 Argila (qualidade 38) — Pá quebrou", false},
        {"a spade with no uses left counts as none", with_tool("pa", 90, 0),
         "+1 Argila (qualidade 33) — sem pá: devagar e pior", true},
    };
    for (const Case& c : cases) {
        const Result<GatherOutcome> outcome =
            gather_from_node(world(), NodeKind::clay_deposit, 0, {0.0f, 0.5f, 0.0f}, c.inventory, gatherer(0.0f), NOW);
        ASSERT_TRUE(outcome.ok()) << c.what << ": " << outcome.error();
        EXPECT_EQ(outcome->player.notice, c.notice) << c.what;
        EXPECT_EQ(outcome->player.inventory[2].has_value(), c.tool_left) << c.what;
    }
}

TEST_F(Gathering, TheBestToolIsWornTiesGoingToTheLaterSlot) {
    struct Case {
        const char* what;
        std::uint8_t quality_1;
        std::uint8_t quality_4;
        std::size_t worn;
        int quality;
    };
    // With two spades, 60 adds 1 to 38.25 for 39 and 70 adds 2 for 40. This shows which spade's
    // quality was used as well as which one wore.
    const Case cases[] = {
        {"equal qualities: the later slot", 60, 60, 4, 39},
        {"a better spade in the earlier slot", 70, 60, 1, 40},
    };
    for (const Case& c : cases) {
        ItemSlots inventory(PLAYER_INVENTORY_SLOTS);
        inventory[1] = ItemStack{item("pa"), 1, 10, c.quality_1};
        inventory[4] = ItemStack{item("pa"), 1, 10, c.quality_4};
        const Result<GatherOutcome> outcome =
            gather_from_node(world(), NodeKind::clay_deposit, 0, {0.0f, 0.5f, 0.0f}, inventory, gatherer(0.0f), NOW);
        ASSERT_TRUE(outcome.ok()) << c.what;
        EXPECT_EQ(outcome->player.inventory[c.worn]->uses, 9) << c.what;
        EXPECT_EQ(outcome->player.inventory[c.worn == 1 ? 4 : 1]->uses, 10) << c.what;
        EXPECT_EQ(outcome->player.inventory[0]->quality, c.quality) << c.what;
    }
}

TEST_F(Gathering, GatheringTrainsColetaOnly) {
    const SkillSet before = gatherer(10.0f);
    const Result<GatherOutcome> outcome =
        gather_from_node(world(), NodeKind::tree, 0, {0.0f, 0.5f, 0.0f}, with_tool("machado", 50), before, NOW);
    ASSERT_TRUE(outcome.ok());
    SkillSet expected = before;
    // One tree gather adds 2 XP to coleta, 10 to 12 in both values, and stamps NOW; everything
    // else must match the input.
    expected.skills[0] = SkillProgress{NOW, 12.0f, 12.0f};
    EXPECT_EQ(outcome->player.skills, expected);
}

TEST_F(Gathering, AFullInventoryRefusesEvenWhenPartOfTheYieldWouldFit) {
    // Level 10 and r3 0 give two items of quality 42; only one fits on the stack of 49.
    ItemSlots inventory(PLAYER_INVENTORY_SLOTS);
    // Thirty full wood stacks; slots 7 and 8 are then replaced.
    for (std::optional<ItemStack>& slot : inventory) slot = ItemStack{item("madeira"), 50, 0, 42};
    inventory[7] = ItemStack{item("argila"), 49, 0, 42};
    inventory[8] = ItemStack{item("pa"), 1, 5, 50};
    const Result<GatherOutcome> outcome =
        gather_from_node(world(), NodeKind::clay_deposit, 0, {0.0f, 0.5f, 0.0f}, inventory, gatherer(200.0f), NOW);
    // The whole gather is refused rather than handing over the one item that would fit.
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Inventário cheio");
}

TEST_F(Gathering, ItemsMissingFromTheCatalogue) {
    // Removing the spade from the catalogue is tested with no spade carried, so the yield still
    // takes the no-tool -5.
    world().item_table.by_id.erase("pa");
    const Result<GatherOutcome> without_tool = gather_from_node(world(), NodeKind::clay_deposit, 0, {0.0f, 0.5f, 0.0f},
                                                                with_tool(nullptr, 0), gatherer(0), NOW);
    ASSERT_TRUE(without_tool.ok()) << without_tool.error();
    EXPECT_EQ(without_tool->player.notice, "+1 Argila (qualidade 33)") << "an unknown tool is no tool, but still -5";
    EXPECT_FALSE(without_tool->tool_used);

    world().item_table.by_id.erase("argila");
    // With the yield item itself gone, the gather fails, naming the missing item.
    const Result<GatherOutcome> missing = gather_from_node(world(), NodeKind::clay_deposit, 0, {0.0f, 0.5f, 0.0f},
                                                           with_tool(nullptr, 0), gatherer(0), NOW);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "item 'argila' missing from items.toml");
}

class Harvest : public Gathering {
protected:
    void SetUp() override {
        Gathering::SetUp();
        // One clay node at x 100, z 200 with a radius of 1.5 and 5 units left, which the tests
        // below take and check.
        world().nodes = {ResourceNode{5.0f, 12.0f, 100.0f, 200.0f, 1.5f, 1.0f, NodeKind::clay_deposit, 0}};
        world().rng = GOLDEN_STATE;
    }

    ResourceNode& node() { return world().nodes[0]; }
    // The farthest horizontal distance from the node's centre that still counts as within reach.
    const float edge_ = 1.5f + GATHER_REACH;  // the node's radius plus the reach
};

TEST_F(Harvest, FixedRandomStateGivesAKnownYield) {
    // base 20 + 0.3943013 x 50 = 39.715, x 0.85 = 33.76.
    const Result<GatherOutcome> outcome =
        harvest_node(world(), Actor{0, with_tool("pa", 50), gatherer(0), Vec3{100.0f, 0.0f, 200.0f}}, 0, NOW);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->player.notice, "+1 Argila (qualidade 34)");
    EXPECT_EQ(node().amount, 4.0f);

    std::uint64_t expected = GOLDEN_STATE;
    // A copy of the start state advanced three times must equal the world's state after one
    // harvest.
    for (int i = 0; i < 3; ++i) (void)next_random(expected);
    EXPECT_EQ(world().rng, expected) << "three draws per harvest";
}

// The index is checked first, then reach, then the amount. Each refusal comes before any draw, so
// the random state stays at GOLDEN_STATE and the amount is unchanged.
TEST_F(Harvest, ChecksComeInOrderAndRefusalsKeepTheNodeAndTheDraws) {
    struct Case {
        const char* what;
        std::uint32_t node;
        Vec3 feet;
        float amount;
        const char* refusal;
    };
    const Case cases[] = {
        {"the first index past the nodes", 1, {100.0f, 0.0f, 200.0f}, 5.0f, "Alvo inválido"},
        {"the largest index", std::numeric_limits<std::uint32_t>::max(), {100.0f, 0.0f, 200.0f}, 5.0f, "Alvo inválido"},
        {"beyond radius + 2.2", 0, {100.0f + edge_ + 0.01f, 0.0f, 200.0f}, 5.0f, "Longe demais"},
        {"reach is checked before the amount", 0, {100.0f, 0.0f, 200.0f - edge_ - 0.01f}, 0.0f, "Longe demais"},
        {"below one unit", 0, {100.0f, 0.0f, 200.0f}, 0.99f, "Este recurso está esgotado por enquanto"},
    };
    for (const Case& c : cases) {
        node().amount = c.amount;
        const Result<GatherOutcome> outcome =
            harvest_node(world(), Actor{0, with_tool("pa", 50), gatherer(0), c.feet}, c.node, NOW);
        ASSERT_FALSE(outcome.ok()) << c.what;
        EXPECT_EQ(outcome.error(), c.refusal) << c.what;
        EXPECT_EQ(node().amount, c.amount) << c.what;
        EXPECT_EQ(world().rng, GOLDEN_STATE) << c.what;
    }
}

TEST_F(Harvest, ReachIsHorizontalAndInclusive) {
    struct Case {
        const char* what;
        Vec3 feet;
    };
    const Case cases[] = {
        {"exactly radius + 2.2 along x", {100.0f + edge_, 0.0f, 200.0f}},
        {"exactly radius + 2.2 along -z", {100.0f, 0.0f, 200.0f - edge_}},
        {"10 m above the node", {100.0f - edge_, 10.0f, 200.0f}},
    };
    for (const Case& c : cases) {
        node().amount = 3.0f;
        const Result<GatherOutcome> outcome =
            harvest_node(world(), Actor{0, with_tool("pa", 50), gatherer(0), c.feet}, 0, NOW);
        ASSERT_TRUE(outcome.ok()) << c.what << ": " << outcome.error();
        // Distance is measured in x and z only and equal to the edge counts, so standing 10 m
        // above still harvests.
        EXPECT_EQ(node().amount, 2.0f) << c.what;
    }
}

TEST_F(Harvest, TheLastUnitLeavesTheNodeEmpty) {
    node().amount = 1.0f;
    const Vec3 feet{100.0f, 0.0f, 200.0f};
    ASSERT_TRUE(harvest_node(world(), Actor{0, with_tool("pa", 50), gatherer(0), feet}, 0, NOW).ok());
    // Taking the last unit leaves exactly 0, and the next harvest is refused as exhausted.
    EXPECT_EQ(node().amount, 0.0f);
    const Result<GatherOutcome> again = harvest_node(world(), Actor{0, with_tool("pa", 50), gatherer(0), feet}, 0, NOW);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "Este recurso está esgotado por enquanto");
}

TEST_F(Harvest, AFullInventoryKeepsTheAmountButSpendsTheDraws) {
    ItemSlots inventory(PLAYER_INVENTORY_SLOTS);
    for (std::optional<ItemStack>& slot : inventory) slot = ItemStack{item("madeira"), 50, 0, 42};
    const Result<GatherOutcome> outcome =
        harvest_node(world(), Actor{0, inventory, gatherer(0), Vec3{100.0f, 0.0f, 200.0f}}, 0, NOW);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Inventário cheio");
    EXPECT_EQ(node().amount, 5.0f);
    // The draws are spent before the inventory is checked, but the unit is not, so the node keeps
    // its 5.
    EXPECT_NE(world().rng, GOLDEN_STATE);
}

}  // namespace
}  // namespace ilvo
