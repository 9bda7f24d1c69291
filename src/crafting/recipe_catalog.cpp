/*
 * Reads the recipe list from its TOML text and turns each raw entry into a checked recipe
 * definition. RECIPE_SHAPE tells parse_catalog_list which keys an entry holds, their types and
 * which are required. build_recipe_catalog reads the file through parse_recipe_file and hands each
 * entry to build_recipe, which resolves the skill, tool, inputs and output against the item table.
 * The first failing entry ends the whole build. A recipe's index in the table is its position in
 * the file.
 */
#include "crafting/recipe_catalog.h"

#include "items/toml_records.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

// Each Field's last argument marks the key as required; tool and station are the only keys an
// entry may leave out.
const RecordShape RECIPE_SHAPE{
    "struct RawRecipe",
    std::tuple{
        Field<RawRecipe, std::string>{"id", &RawRecipe::id, true},
        Field<RawRecipe, std::string>{"name", &RawRecipe::name, true},
        Field<RawRecipe, std::string>{"skill", &RawRecipe::skill, true},
        Field<RawRecipe, float>{"seconds", &RawRecipe::seconds, true},
        Field<RawRecipe, float>{"xp", &RawRecipe::xp, true},
        Field<RawRecipe, std::optional<std::string>>{"tool", &RawRecipe::tool, false},
        Field<RawRecipe, std::optional<std::string>>{"station", &RawRecipe::station, false},
        Field<RawRecipe, CountTable>{"inputs", &RawRecipe::inputs, true},
        Field<RawRecipe, std::string>{"output", &RawRecipe::output, true},
        Field<RawRecipe, std::uint32_t>{"qty", &RawRecipe::qty, true},
    },
};

// The checks of one entry, in order; the error text lacks the path.
Result<RecipeDef> build_recipe(RawRecipe& entry, const ItemTable& items) {
    // An absent station is length-checked as empty text.
    const std::string_view station = entry.station ? std::string_view(*entry.station) : std::string_view();
    if (const auto overlong = overlong_sent_text({{"id", entry.id}, {"name", entry.name}, {"station", station}})) {
        return Error{fmt::format("recipe {}: {}", entry.id, *overlong)};
    }
    const std::optional<SkillId> skill = find_skill(entry.skill);
    if (!skill) return Error{fmt::format("recipe {}: unknown skill '{}'", entry.id, entry.skill)};
    std::optional<std::uint16_t> tool;
    if (entry.tool) {
        tool = find_item(items, *entry.tool);
        if (!tool) return Error{fmt::format("recipe {}: unknown item '{}'", entry.id, *entry.tool)};
        // Durability 0 marks an item that cannot serve as a tool, so such an item is refused even
        // though it exists.
        if (items.items[*tool].durability == 0) {
            return Error{fmt::format("recipe {}: '{}' is not a tool (no durability)", entry.id, *entry.tool)};
        }
        // Messages carry the tool item as a signed 16-bit value, so a higher item index would not
        // survive the trip.
        if (*tool > MAX_TOOL_ITEM) {
            return Error{fmt::format("recipe {}: tool '{}' is item {}, at most {}", entry.id, *entry.tool, *tool,
                                     MAX_TOOL_ITEM)};
        }
    }
    Result<std::vector<ItemCount>> inputs = resolve_item_counts(items, entry.inputs);
    // On failure the error's text is the id of the item that was not found.
    if (!inputs) return Error{fmt::format("recipe {}: unknown item '{}'", entry.id, inputs.error())};
    if (inputs->size() > MAX_COUNT_ENTRIES) {
        return Error{fmt::format("recipe {}: {} inputs, at most {}", entry.id, inputs->size(), MAX_COUNT_ENTRIES)};
    }
    const std::optional<std::uint16_t> output = find_item(items, entry.output);
    if (!output) return Error{fmt::format("recipe {}: unknown item '{}'", entry.id, entry.output)};
    // Not-a-number fails the comparison and becomes the minimum too.
    const float seconds = entry.seconds >= 0.5f ? entry.seconds : 0.5f;
    // xp is kept exactly as written, and a qty of 0 becomes 1, so every recipe yields at least one
    // item.
    return RecipeDef{std::move(entry.id),
                     std::move(entry.name),
                     *skill,
                     seconds,
                     entry.xp,
                     tool,
                     std::move(entry.station),
                     std::move(*inputs),
                     *output,
                     entry.qty == 0 ? 1 : entry.qty};
}

}  // namespace

Result<RecipeFile> parse_recipe_file(std::string_view text) {
    Result<std::vector<RawRecipe>> entries = parse_catalog_list(text, "recipe", RECIPE_SHAPE);
    // The parse error passes on unchanged; build_recipe_catalog adds the path.
    if (!entries) return std::move(entries).take_error();
    return RecipeFile{std::move(*entries)};
}

Result<RecipeTable> build_recipe_catalog(std::string_view path, const ItemTable& items) {
    // MAX_RECIPES caps the count, so every position fits the 16-bit index stored in by_id below.
    Result<RecipeFile> file = read_catalog_file(path, &parse_recipe_file, "recipes", MAX_RECIPES);
    if (!file) return std::move(file).take_error();
    RecipeTable table;
    for (RawRecipe& entry : file->entries) {
        // The id is copied first because build_recipe moves it out of the entry, and the duplicate
        // check after needs it.
        const std::string id = entry.id;
        Result<RecipeDef> recipe = build_recipe(entry, items);
        // The path goes in front of the recipe's own error text.
        if (!recipe) return Error{fmt::format("{}: {}", path, recipe.error())};
        // The new index is the current size. emplace refuses an id already present, and that fails
        // the whole build.
        if (!table.by_id.emplace(id, static_cast<std::uint16_t>(table.recipes.size())).second) {
            return Error{fmt::format("{}: duplicate recipe id {}", path, id)};
        }
        table.recipes.push_back(std::move(*recipe));
    }
    return table;
}

}  // namespace ilvo
