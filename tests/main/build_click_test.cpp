// A click in build mode as far as it goes without the server loop: the
// preview's PlacePiece, decoded as the server decodes it, is built by the
// server's building rule and stored; the PlotPieces and Inventory answers
// bring the piece into the client's plot and collision world.

#include <gtest/gtest.h>

#include "../support/building_world.h"
#include "../support/client_fixture.h"
#include "db/pieces.h"
#include "main/key_actions.h"
#include "main/targeting.h"
#include "protocol/plot_pieces.h"
#include "protocol/server_messages.h"

namespace ilvo {
namespace {

using namespace test;

class BuildClick : public BuildingWorld, protected InGameClient {};

TEST_F(BuildClick, ThePlacedPieceIsStoredAndComesBack) {
    const PieceTable& table = world().construction.piece_table;
    state().pieces = table;
    for (const ItemDef& item : world().item_table.items) state().item_names.push_back(item.name);
    state().plot_owners[ALICE_PLOT] = OWN_SLOT;
    state().inventory = materials();

    UiState ui;
    ui.build_mode = true;
    ui.selected_piece = type("piso_pedra");
    const PlotCorner corner = world().plot_corners[ALICE_PLOT];
    const Vec3 eye{corner.x + 5.5f, 1.7f, corner.z + 8.5f};
    const Vec3 down{0.0f, -1.0f, 0.0f};
    const SceneLayout scene;
    update_targeting(ui, scene, state(), eye, down);
    ASSERT_EQ(ui.build_preview.state, PreviewState::valid) << ui.build_preview.refusal;

    InputSnapshot click;
    click.buttons_held.set(MOUSE_BUTTON_LEFT);
    handle_input_actions(ui, click, state());
    state().connection->send_packets();
    const std::optional<Message> sent_message = server.receive(CLIENT, NetChannel::Reliable);
    ASSERT_TRUE(sent_message);
    const ClientRequest request = decode_client_request(*sent_message);
    const auto* place = std::get_if<PlacePiece>(&request);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->piece, (BuildRequest{type("piso_pedra"), 5, 9, 0, 0}));

    const Actor builder{ALICE, state().inventory, SkillSet{}, Vec3{eye.x, 0.0f, eye.z}};
    const Result<BuildOutcome> built = build_request(world(), builder, place->piece, collision(), {}, TEST_NOW);
    ASSERT_TRUE(built.ok()) << built.error();
    Result<std::vector<StoredPiece>> rows = load_plot_pieces(world().db);
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().id, built->piece.id);
    EXPECT_EQ(rows->front().account, ALICE);

    server.send(CLIENT, NetChannel::Reliable, encode_plot_pieces(table, built->plot, std::span(&built->piece, 1)));
    server.send(CLIENT, NetChannel::Reliable, encode_inventory(built->player.inventory));
    server.send_packets();
    ASSERT_TRUE(session.frame());

    const PlacedPiece& copy = state().plot_pieces.at(ALICE_PLOT).at(built->piece.id);
    EXPECT_EQ((std::array{copy.type, std::uint16_t{copy.ax}, std::uint16_t{copy.az}, std::uint16_t{copy.level}}),
              (std::array<std::uint16_t, 4>{type("piso_pedra"), 5, 9, 0}));
    EXPECT_TRUE(session.world().pieces().contains(built->piece.id)) << "its colliders";
    EXPECT_EQ(state().inventory, built->player.inventory) << "the materials are gone";

    // The crosshair now finds the piece, and the same spot is taken.
    update_targeting(ui, scene, state(), eye, down);
    EXPECT_EQ(ui.look_target, LookTarget(PieceTarget{ALICE_PLOT, built->piece.id}));
    EXPECT_EQ(ui.build_preview.refusal, "Já existe uma peça aqui");
}

}  // namespace
}  // namespace ilvo
