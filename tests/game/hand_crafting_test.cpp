// Crafting by hand: what a recipe lacks, the quality that the materials, the
// skill and the tool give, tool outputs, tool wear, XP, and the refusals that
// leave the player's inventory as it was.

#include "game/hand_crafting.h"
#include "../support/world_test.h"
#include "game/world.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

// The fixed clock passed to every craft. The XP cases expect the recipe's skill progress to carry
// it as its first field afterwards.
constexpr std::int64_t NOW = test::TEST_NOW;

// Helpers build inventories and recipes on top of the shared test world. The tests then call the
// hand-crafting functions directly, with no server round trip.
class HandCrafting : public test::WorldTest {
protected:
    // `.at` throws on an unknown id, so a recipe missing from the world fails the test instead of
    // reading a wrong index.
    std::uint16_t recipe_index(const char* id) { return world().production.recipes.by_id.at(id); }
    // Returns a reference into the world's recipe table. The mortar check below compares its
    // address with the pointer `check_recipe_request` hands back.
    const RecipeDef& shipped(const char* id) { return world().production.recipes.recipes[recipe_index(id)]; }

    // A hand recipe of Alvenaria making `qty` of `output` from the inputs.
    RecipeDef recipe(std::vector<ItemCount> inputs, const char* output = "tabua", std::uint32_t qty = 2,
                     std::optional<const char*> tool = std::nullopt, float xp = 2.0f) {
        RecipeDef def;
        def.id = "teste";
        def.name = "Teste";
        def.skill = SkillId::alvenaria;
        def.xp = xp;
        def.inputs = std::move(inputs);
        def.output = item(output);
        def.qty = qty;
        // The tool is set only when one is given, so tool-free cases keep whatever a default
        // `RecipeDef` holds there.
        if (tool) def.tool = item(*tool);
        return def;
    }

    // Slots not listed stay empty. A later entry for the same index overwrites an earlier one.
    static ItemSlots slots(std::initializer_list<std::pair<std::size_t, ItemStack>> stacks) {
        ItemSlots result(PLAYER_INVENTORY_SLOTS);
        for (const auto& [index, stack] : stacks) result[index] = stack;
        return result;
    }

    // Every slot filled with a stack that merges with nothing the tests make.
    ItemSlots full_of_charcoal() {
        ItemSlots result(PLAYER_INVENTORY_SLOTS);
        // Stacks of 50 at quality 1 in every slot. Tests then free or replace single slots to
        // control exactly how much room a craft has.
        for (std::optional<ItemStack>& slot : result) slot = ItemStack{item("carvao"), 50, 0, 1};
        return result;
    }
};

// `requirement_text` gives `nullopt` when the recipe can be made by hand from the inventory,
// otherwise one message. Station recipes are reported first, then a missing tool, then short
// materials.
TEST_F(HandCrafting, RequirementTextSaysWhatIsMissing) {
    const std::uint16_t clay = item("argila");
    const std::uint16_t wood = item("madeira");
    const std::uint16_t rubble = item("entulho");
    // Rubble sits between clay and wood. The expected "Faltam: 2 Argila, 2 Madeira" keeps the
    // recipe's order and drops rubble, which is held in full (5 of 1).
    const RecipeDef clay_and_wood = recipe({{clay, 3}, {rubble, 1}, {wood, 2}});
    struct Case {
        const char* what;
        RecipeDef recipe;
        ItemSlots inventory;
        std::optional<std::string> text;
    };
    // The spent axe has 0 uses and counts as absent. In the "every slot" case, clay at qualities
    // 10 and 90 in slots 0 and 4 adds up to the 3 needed.
    const Case cases[] = {
        {"a station recipe, every material held", shipped("tijolo_forno_pedra"),
         slots({{0, {clay, 3, 0, 50}}, {1, {item("carvao"), 1, 0, 50}}}),
         "Tijolo queimado (forno de pedra): isso se faz numa máquina"},
        {"the tool is missing", shipped("tabua"), slots({{0, {wood, 5, 0, 50}}}), "Precisa de: Machado"},
        {"a spent tool is no tool", shipped("tabua"), slots({{0, {wood, 5, 0, 50}}, {1, {item("machado"), 1, 0, 50}}}),
         "Precisa de: Machado"},
        {"the tool before the materials", shipped("tabua"), slots({}), "Precisa de: Machado"},
        {"short materials in the recipe's order, full ones left out", clay_and_wood,
         slots({{0, {clay, 1, 0, 50}}, {1, {rubble, 5, 0, 50}}}), "Faltam: 2 Argila, 2 Madeira"},
        {"held totals count every slot, any quality", clay_and_wood,
         slots({{0, {clay, 2, 0, 10}}, {4, {clay, 1, 0, 90}}, {5, {rubble, 1, 0, 50}}, {6, {wood, 2, 0, 50}}}),
         std::nullopt},
        {"the tool and the materials held", shipped("tabua"),
         slots({{0, {wood, 1, 0, 50}}, {1, {item("machado"), 1, 3, 50}}}), std::nullopt},
    };
    // `c.what` names the failing case in the test output.
    for (const Case& c : cases) EXPECT_EQ(requirement_text(world(), c.recipe, c.inventory), c.text) << c.what;

    // Tool id 4000 has no item in the test world. The expected text shows such an id as "?".
    RecipeDef unknown_tool = recipe({});
    unknown_tool.tool = 4000;
    EXPECT_EQ(requirement_text(world(), unknown_tool, slots({})), "Precisa de: ?");
}

// Both the recipe count (the first index past the table) and 65535 must be refused by the check
// and by the craft alike, with the same message.
TEST_F(HandCrafting, RecipeIndexesAreCheckedBeforeUse) {
    const ItemSlots inventory = slots({{0, {item("argila"), 1, 0, 50}}, {1, {item("entulho"), 2, 0, 50}}});
    const std::uint16_t count = static_cast<std::uint16_t>(world().production.recipes.recipes.size());
    for (const std::uint16_t index : {count, std::uint16_t{65535}}) {
        const Result<const RecipeDef*> checked = check_recipe_request(world(), Actor{0, inventory}, index);
        ASSERT_FALSE(checked.ok()) << index;
        EXPECT_EQ(checked.error(), "Receita desconhecida") << index;
        const Result<CraftOutcome> crafted = craft_request(world(), Actor{0, inventory, SkillSet{}}, index, NOW);
        ASSERT_FALSE(crafted.ok()) << index;
        EXPECT_EQ(crafted.error(), "Receita desconhecida") << index;
    }

    // A valid index returns a pointer to the shipped definition itself. It does not return a copy,
    // which is why the address comparison holds.
    const Result<const RecipeDef*> mortar =
        check_recipe_request(world(), Actor{0, inventory}, recipe_index("argamassa"));
    ASSERT_TRUE(mortar.ok()) << mortar.error();
    EXPECT_EQ(*mortar, &shipped("argamassa"));
    const Result<const RecipeDef*> boards = check_recipe_request(world(), Actor{0, inventory}, recipe_index("tabua"));
    ASSERT_FALSE(boards.ok());
    // The inventory has no axe, so the request for boards is refused at the tool before its
    // materials are considered.
    EXPECT_EQ(boards.error(), "Precisa de: Machado");
}

// Expected quality comes from the quantity-weighted average of the stones used, scaled and
// rounded. For example, (100×1 + 40×3) / 4 = 55, and 0.85 × 55 = 46.75, which becomes 47. Other
// checks: the two best stones of 90 and 70 average 80, giving 68. An axe of 100 on no inputs gives
// 5. XP of 1e9 with an axe of 100 stops at 100.
TEST_F(HandCrafting, QualityComesFromMaterialsSkillAndTool) {
    const std::uint16_t stone = item("pedra");
    const auto mixed_stone = [&] { return slots({{0, {stone, 1, 0, 100}}, {1, {stone, 3, 0, 40}}}); };
    struct Case {
        const char* what;
        std::vector<ItemCount> inputs;
        ItemSlots inventory;
        float xp;
        std::optional<std::uint8_t> axe_quality;
        int quality;
    };
    const Case cases[] = {
        {"qualities 100 and 40 in quantities 1 and 3 average 55: 0.85 x 55",
         {{stone, 4}},
         mixed_stone(),
         0,
         std::nullopt,
         47},
        {"an axe of 80 adds 3", {{stone, 4}}, mixed_stone(), 0, 80, 50},
        {"an axe of 20 takes 3", {{stone, 4}}, mixed_stone(), 0, 20, 44},
        {"level 10: 0.925 x 55", {{stone, 4}}, mixed_stone(), 200, std::nullopt, 51},
        {"the best stones go first",
         {{stone, 2}},
         slots({{0, {stone, 5, 0, 20}}, {1, {stone, 1, 0, 90}}, {2, {stone, 1, 0, 70}}}),
         0,
         std::nullopt,
         68},
        {"never below 1", {{stone, 1}}, slots({{0, {stone, 1, 0, 0}}}), 0, std::nullopt, 1},
        {"no inputs average 0", {}, slots({}), 0, 100, 5},
        {"never above 100", {{stone, 1}}, slots({{0, {stone, 1, 0, 100}}}), 1e9f, 100, 100},
    };
    for (const Case& c : cases) {
        // `std::optional("machado")` deduces `optional<const char*>`. A tool is required only in
        // the cases that give an axe quality.
        RecipeDef def = recipe(c.inputs, "argamassa", 2, c.axe_quality ? std::optional("machado") : std::nullopt);
        ItemSlots inventory = c.inventory;
        // The axe goes in slot 9 with 10 uses. The check below expects 9, so one craft costs the
        // tool one use.
        if (c.axe_quality) inventory[9] = ItemStack{item("machado"), 1, 10, *c.axe_quality};
        SkillSet skills;
        // XP is written into both progress fields. The XP of 200 is the case the table calls level
        // 10.
        skills.skills[static_cast<std::size_t>(SkillId::alvenaria)] = SkillProgress{0, c.xp, c.xp};
        const Result<CraftOutcome> crafted = craft_by_hand(world(), def, inventory, skills, NOW);
        ASSERT_TRUE(crafted.ok()) << c.what << ": " << crafted.error();
        EXPECT_EQ(crafted->notice, fmt::format("+2 Argamassa (qualidade {})", c.quality)) << c.what;
        // The output is searched for anywhere, because which slot it lands in depends on which
        // input slots were emptied.
        const auto made = std::find_if(crafted->inventory.begin(), crafted->inventory.end(),
                                       [&](const auto& slot) { return slot && slot->item == item("argamassa"); });
        ASSERT_NE(made, crafted->inventory.end()) << c.what;
        EXPECT_EQ(**made, (ItemStack{item("argamassa"), 2, 0, static_cast<std::uint8_t>(c.quality)})) << c.what;
        if (c.axe_quality) {
            EXPECT_EQ(crafted->inventory[9]->uses, 9) << c.what;
        }
    }
}

// Four stones are needed from 5 at quality 40 and 1 at quality 100. The 100 is taken first, then 3
// of the 40s, leaving 2 in slot 0. Slot 1 empties and receives the output at quality 47, the same
// average of 55 as above.
TEST_F(HandCrafting, MaterialsAreTakenBestFirst) {
    const std::uint16_t stone = item("pedra");
    const Result<CraftOutcome> crafted =
        craft_by_hand(world(), recipe({{stone, 4}}, "argamassa"),
                      slots({{0, {stone, 5, 0, 40}}, {1, {stone, 1, 0, 100}}}), SkillSet{}, NOW);
    ASSERT_TRUE(crafted.ok()) << crafted.error();
    EXPECT_EQ(crafted->inventory[0], (ItemStack{stone, 2, 0, 40}));
    EXPECT_EQ(crafted->inventory[1], (ItemStack{item("argamassa"), 2, 0, 47})) << "the emptied slot takes the output";
}

// Three spades become three stacks of one each in slots 0 to 2, with slot 0 freed by the stone.
// Slot 3 stays empty.
TEST_F(HandCrafting, ToolOutputsAreOnePerSlotWithTheUsesOfTheirQuality) {
    const std::uint16_t stone = item("pedra");
    const std::uint16_t spade = item("pa");
    // Quality 59 stones make quality 50 (59 x 0.85 = 50.15): a new spade of
    // quality 50 has its durability of 60 uses.
    const Result<CraftOutcome> three =
        craft_by_hand(world(), recipe({{stone, 1}}, "pa", 3), slots({{0, {stone, 1, 0, 59}}}), SkillSet{}, NOW);
    ASSERT_TRUE(three.ok()) << three.error();
    EXPECT_EQ(three->notice, "+3 Pá (qualidade 50)");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(three->inventory[i], (ItemStack{spade, 1, 60, 50})) << i;
    EXPECT_EQ(three->inventory[3], std::nullopt);

    // The shipped spade recipe with all materials at quality 100 gives quality 85 (0.85 × 100). It
    // also gives more uses than the 60 at quality 50.
    const Result<CraftOutcome> shipped_spade = craft_request(
        world(), Actor{0, slots({{0, {item("madeira"), 2, 0, 100}}, {1, {stone, 1, 0, 100}}}), SkillSet{}},
        recipe_index("pa"), NOW);
    ASSERT_TRUE(shipped_spade.ok()) << shipped_spade.error();
    EXPECT_EQ(shipped_spade->inventory[0], (ItemStack{spade, 1, 81, 85})) << "60 x 1.35 = 81 uses";
}

// The inventory is checked for room before anything is taken, and each case must be refused as
// full. In `two_free`, consuming the stone frees slot 0 and slot 1 is empty, so there are two free
// slots for three tools. In `full`, wood drops from 5 to 4 and frees nothing.
TEST_F(HandCrafting, OutputsThatDoNotFitRefuseTheUnit) {
    const std::uint16_t stone = item("pedra");
    ItemSlots two_free = full_of_charcoal();
    two_free[0] = ItemStack{stone, 1, 0, 59};
    two_free[1].reset();
    ItemSlots full = full_of_charcoal();
    full[0] = ItemStack{item("madeira"), 5, 0, 50};
    struct Case {
        const char* what;
        RecipeDef recipe;
        ItemSlots inventory;
    };
    const Case cases[] = {
        {"three tools, two free slots", recipe({{stone, 1}}, "pa", 3), two_free},
        {"four billion tools", recipe({{stone, 1}}, "pa", 4'000'000'000u), two_free},
        {"a stack with no room left", recipe({{item("madeira"), 1}}, "tabua", 2), full},
    };
    for (const Case& c : cases) {
        const Result<CraftOutcome> crafted = craft_by_hand(world(), c.recipe, c.inventory, SkillSet{}, NOW);
        ASSERT_FALSE(crafted.ok()) << c.what;
        EXPECT_EQ(crafted.error(), "Inventário cheio") << c.what;
    }
}

// Every slot is full except what the craft frees. Wood goes from 5 to 4 and frees nothing, so the
// boards fit only because the axe's last use breaks it and empties slot 12.
TEST_F(HandCrafting, ABreakingToolMakesRoomAndIsNamed) {
    ItemSlots inventory = full_of_charcoal();
    inventory[3] = ItemStack{item("madeira"), 5, 0, 50};
    inventory[12] = ItemStack{item("machado"), 1, 1, 50};
    const Result<CraftOutcome> crafted =
        craft_request(world(), Actor{0, inventory, SkillSet{}}, recipe_index("tabua"), NOW);
    ASSERT_TRUE(crafted.ok()) << crafted.error();
    EXPECT_EQ(crafted->notice, "+2 Tábua (qualidade 43) — Machado quebrou");
    EXPECT_EQ(crafted->inventory[12], (ItemStack{item("tabua"), 2, 0, 43}));
    EXPECT_EQ(crafted->inventory[3], (ItemStack{item("madeira"), 4, 0, 50}));
}

// Each refusal is the error `craft_by_hand` returns for a recipe that cannot run.
TEST_F(HandCrafting, RefusalsOfTheUnit) {
    const std::uint16_t stone = item("pedra");
    const ItemSlots three_stones = slots({{0, {stone, 3, 0, 50}}});
    RecipeDef twice = recipe({{stone, 2}, {stone, 2}});
    struct Case {
        const char* what;
        RecipeDef recipe;
        ItemSlots inventory;
        std::string refusal;
    };
    const Case cases[] = {
        {"a station recipe with every material held", shipped("tijolo_forno_pedra"),
         slots({{0, {item("argila"), 3, 0, 50}}, {1, {item("carvao"), 1, 0, 50}}}),
         "Tijolo queimado (forno de pedra): isso se faz numa máquina"},
        {"an item listed twice needs both counts together", twice, three_stones, "Faltam materiais"},
        {"materials short", recipe({{stone, 4}}), three_stones, "Faltam: 1 Pedra"},
    };
    for (const Case& c : cases) {
        const Result<CraftOutcome> crafted = craft_by_hand(world(), c.recipe, c.inventory, SkillSet{}, NOW);
        ASSERT_FALSE(crafted.ok()) << c.what;
        EXPECT_EQ(crafted.error(), c.refusal) << c.what;
    }
}

// The expected set differs from `before` only in `skills[2]`. This relies on alvenaria being index
// 2, and on training, `checked` and `skills[1]` being left alone.
TEST_F(HandCrafting, XpGoesToTheRecipesSkillOnly) {
    const std::uint16_t stone = item("pedra");
    SkillSet before;
    before.skills[1] = SkillProgress{50, 30.0f, 40.0f};
    before.skills[2] = SkillProgress{60, 10.0f, 12.0f};
    before.training = SkillId::coleta;
    before.checked = 70;
    struct Case {
        const char* what;
        float xp;
        SkillProgress alvenaria;
    };
    const Case cases[] = {
        {"XP added, peak raised", 5.0f, {NOW, 15.0f, 15.0f}},
        {"negative XP adds nothing but marks the use", -5.0f, {NOW, 10.0f, 12.0f}},
    };
    for (const Case& c : cases) {
        const Result<CraftOutcome> crafted =
            craft_by_hand(world(), recipe({{stone, 1}}, "argamassa", 1, std::nullopt, c.xp),
                          slots({{0, {stone, 1, 0, 50}}}), before, NOW);
        ASSERT_TRUE(crafted.ok()) << c.what;
        SkillSet expected = before;
        expected.skills[2] = c.alvenaria;
        EXPECT_EQ(crafted->skills, expected) << c.what;
    }
}

}  // namespace
}  // namespace ilvo
