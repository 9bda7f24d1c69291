/*
 * Builds the save refusal text and writes a player's inventory and skills, encoded as text,
 * through the account store.
 */
#include "game/player_save.h"

#include "db/accounts.h"
#include "items/inventory_text.h"
#include "skills/skills_text.h"

#include <fmt/format.h>

namespace ilvo {

Error save_refusal(std::string_view database_error) { return Error{fmt::format("Erro ao salvar: {}", database_error)}; }

Status write_player_items(World& world, const Actor& actor, const PlayerChange& change) {
    const SkillSet& skills = change.skills ? *change.skills : actor.skills;
    return save_player_items(world.db, actor.account, encode_inventory_text(change.inventory, world.item_table),
                             encode_skill_set_text(skills));
}

Status save_player(World& world, const Actor& actor, const PlayerChange& change) {
    // A no-op rows writer sends a rule with no rows of its own through the same transaction path
    // as one that has rows.
    return save_with_player(world, actor, change, [](Database&) { return Status{}; });
}

}  // namespace ilvo
