/*
 * Field writers and readers for the skill rows and for the craft and kiln jobs, plus small
 * encoders built on encode_tagged. An optional job travels as a fixed block with a sentinel recipe
 * instead of a presence flag. The block is therefore the same length whether or not a job runs,
 * and the readers map the sentinel back to none.
 */
#include "protocol/server_messages.h"

#include <span>

namespace ilvo {

void write_field(Message& buffer, const std::vector<SkillRow>& rows) {
    write_counted<std::uint8_t>(buffer, std::span(rows),
                                [](Message& out, const SkillRow& row) { write_fields(out, row); });
}

bool read_field(MessageCursor& cursor, std::vector<SkillRow>& out) {
    return detail::assign(read_counted<std::uint8_t, SkillRow>(
                              cursor, [](MessageCursor& in, SkillRow& row) { return read_fields(in, row); }),
                          out);
}

void write_field(Message& buffer, const std::optional<CraftJobStatus>& job) {
    // For no job, value_or gives zeros, so the floats and units written are 0.
    const CraftJobStatus fields = job.value_or(CraftJobStatus{});
    // The recipe goes through the optional-uint16 field writer, which writes none as the sentinel.
    write_field(buffer, job ? std::optional(fields.recipe) : std::nullopt);
    write_f32(buffer, fields.remaining);
    write_f32(buffer, fields.per_unit);
    write_u16(buffer, fields.units_left);
}

bool read_field(MessageCursor& cursor, std::optional<CraftJobStatus>& out) {
    std::optional<std::uint16_t> recipe;
    CraftJobStatus fields;
    // All four fields are read even when the recipe is none, so the cursor moves past the whole
    // block.
    if (!read_field_list(cursor, std::tie(recipe, fields.remaining, fields.per_unit, fields.units_left))) return false;
    // Only the recipe decides whether there is a job, and any fields after a sentinel recipe are
    // thrown away.
    out = recipe ? std::optional(CraftJobStatus{*recipe, fields.remaining, fields.per_unit, fields.units_left})
                 : std::nullopt;
    return true;
}

void write_field(Message& buffer, const std::optional<MachineJobStatus>& job) {
    // An idle kiln writes 0xFFFF and zero fields.
    const MachineJobStatus fields = job.value_or(MachineJobStatus{.recipe = NO_MACHINE_RECIPE});
    write_u16(buffer, fields.recipe);
    write_f32(buffer, fields.remaining);
    write_f32(buffer, fields.per_batch);
    write_u32(buffer, fields.qty);
    write_u8(buffer, fields.quality);
}

bool read_field(MessageCursor& cursor, std::optional<MachineJobStatus>& out) {
    MachineJobStatus fields;
    if (!read_field_list(cursor,
                         std::tie(fields.recipe, fields.remaining, fields.per_batch, fields.qty, fields.quality))) {
        return false;
    }
    // 0xFFFF reads as none, whatever the other fields hold.
    out = fields.recipe == NO_MACHINE_RECIPE ? std::nullopt : std::optional(fields);
    return true;
}

Message encode_inventory(const ItemSlots& slots) { return encode_tagged(Inventory{slots}); }

Message encode_notice(std::string_view text) { return encode_tagged(Notice{std::string(text)}); }

Message encode_plot_owner(std::uint16_t plot, std::optional<std::uint16_t> owner_slot) {
    return encode_tagged(PlotOwner{plot, owner_slot});
}

Message encode_craft_status(const std::optional<CraftJobStatus>& job) { return encode_tagged(CraftStatus{job}); }

Skills skill_rows(const SkillSet& skills) {
    Skills rows{.rows = {}, .training = skills.training};
    for (std::size_t i = 0; i < SKILL_COUNT; ++i) {
        // Index i must refer to the same skill in SKILL_TABLE and in skills.skills, or names and
        // XP are paired wrongly.
        rows.rows.push_back(SkillRow{std::string(SKILL_TABLE[i].name), skills.skills[i].xp});
    }
    return rows;
}

void encode_skills(Message& buffer, const SkillSet& skills) { write_fields(buffer, skill_rows(skills)); }

std::optional<Skills> decode_skills(MessageCursor& cursor) {
    Skills skills;
    if (!read_fields(cursor, skills)) return std::nullopt;
    return skills;
}

MachineJobStatus machine_job_status(const RecipeTable& recipes, std::uint16_t recipe, float remaining,
                                    std::uint32_t qty, std::uint8_t quality) {
    // The range check keeps a recipe index past the catalogue from reading out of bounds.
    const float per_batch = recipe < recipes.recipes.size() ? recipes.recipes[recipe].seconds : 1.0f;
    // A NaN countdown fails the comparison and goes out as 0 too.
    return MachineJobStatus{recipe, remaining > 0.0f ? remaining : 0.0f, per_batch, qty, quality};
}

}  // namespace ilvo
