/*
 * Builds the join message lists without sending anything. tagged writes a tag byte and then lets a
 * lambda write the body into the same buffer. The joiner's own PlotOwner message is encoded once
 * and goes into both lists.
 */
#include "server/connections/join_sequence.h"

#include <fmt/format.h>

#include "protocol/catalog_messages.h"
#include "protocol/fields.h"

namespace ilvo {
namespace {

// The body's encoder appends straight after the tag byte.
template <class Encode>
Message tagged(ServerMsg tag, Encode encode_body) {
    Message buffer;
    write_u8(buffer, tag_byte(tag));
    encode_body(buffer);
    return buffer;
}

}  // namespace

std::string offline_training_text(const OfflineTrainingGain& gain) {
    return fmt::format("Treino offline: +{:.0f} XP em {} ({:.1f} h)", gain.xp,
                       SKILL_TABLE[static_cast<std::size_t>(gain.skill)].name, gain.hours);
}

std::string plot_loaded_text(std::uint16_t plot) {
    // Plot 0 is shown as position 1.
    return fmt::format("Seu lote foi carregado na vaga {}", static_cast<unsigned>(plot) + 1);
}

JoinMessages build_join_sequence(const Joiner& joiner, const JoinWorld& world) {
    JoinMessages out;
    std::vector<Message>& to_joiner = out.to_joiner;
    to_joiner.push_back(encode_tagged(Welcome{.slot = joiner.slot,
                                              .simulation_rate = SIMULATION_RATE_HZ,
                                              .snapshot_rate = static_cast<std::uint8_t>(world.snapshot_hz),
                                              .pose = joiner.pose}));
    to_joiner.push_back(encode_item_names(world.items));
    to_joiner.push_back(tagged(ServerMsg::PieceCatalog, [&](Message& m) { encode_piece_catalog(m, world.pieces); }));
    to_joiner.push_back(tagged(ServerMsg::RecipeCatalog, [&](Message& m) { encode_recipe_list(m, world.recipes); }));
    to_joiner.push_back(encode_inventory(joiner.inventory));
    to_joiner.push_back(tagged(ServerMsg::Skills, [&](Message& m) { encode_skills(m, joiner.skills); }));
    // A gain of 0.6 XP is applied but gets no notice.
    if (joiner.offline_training && joiner.offline_training->xp >= OFFLINE_REPORT_MIN_XP) {
        to_joiner.push_back(encode_notice(offline_training_text(*joiner.offline_training)));
    }
    // These are only the other occupied plots; the joiner's own plot follows separately.
    for (const PlotOwner& owner : world.plot_owners) to_joiner.push_back(encode_tagged(owner));
    const Message own_plot = encode_plot_owner(joiner.plot, joiner.slot);
    to_joiner.push_back(own_plot);
    to_joiner.push_back(encode_notice(plot_loaded_text(joiner.plot)));
    for (const PlayerInfo& info : world.players) to_joiner.push_back(encode_tagged(info));

    // The others see the joiner with bot 0, since a login is always a human.
    out.to_others.push_back(own_plot);
    out.to_others.push_back(
        encode_tagged(PlayerInfo{.slot = joiner.slot, .name = joiner.name, .bot = 0, .appearance = joiner.appearance}));
    return out;
}

}  // namespace ilvo
