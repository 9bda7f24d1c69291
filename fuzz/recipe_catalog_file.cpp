// recipes.toml as the server reads it at start-up, against the shipped items.
// Besides memory safety: whatever the file holds, the loader gives a
// catalogue or a text beginning with the file's path, and a catalogue it
// gives names known skills and items, runs of at least 0.5 s making at least
// one item, and reaches a client unchanged through RecipeCatalog.

#include "crafting/recipe_catalog.h"
#include "fuzz_files.h"
#include "protocol/catalog_messages.h"

#include <cstddef>
#include <cstdint>

namespace {

bool known_item(std::uint16_t item) { return item < ilvo::fuzz::shipped_items().items.size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ilvo::fuzz::write_input("recipes.toml", data, size);
    const ilvo::Result<ilvo::RecipeTable> table = ilvo::build_recipe_catalog(path, ilvo::fuzz::shipped_items());
    if (!table) {
        if (!table.error().starts_with(path)) __builtin_trap();
        return 0;
    }
    for (const ilvo::RecipeDef& recipe : table->recipes) {
        if (static_cast<std::size_t>(recipe.skill) >= ilvo::SKILL_COUNT) __builtin_trap();
        if (!(recipe.seconds >= 0.5f) || recipe.qty < 1 || !known_item(recipe.output)) __builtin_trap();
        if (recipe.tool && !known_item(*recipe.tool)) __builtin_trap();
        for (const ilvo::ItemCount& input : recipe.inputs) {
            if (!known_item(input.item)) __builtin_trap();
        }
    }
    ilvo::Message message{ilvo::tag_byte(ilvo::RecipeCatalog::TAG)};
    ilvo::encode_recipe_list(message, *table);
    const std::optional<ilvo::RecipeCatalog> sent = ilvo::decode_recipe_catalog(message);
    if (!sent || sent->table != *table) __builtin_trap();
    return 0;
}
