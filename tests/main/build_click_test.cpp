// A scripted click in build mode against the server's own tick: the
// preview's PlacePiece goes through the request dispatch to the building
// rule, the piece is stored and the tick reports it for the other players;
// the builder gets its materials taken and the notice, and the plot's
// replication brings the piece into the client's plot and collision world.

#include <gtest/gtest.h>

#include <memory>

#include "../server/server_fixture.h"
#include "../support/client_fixture.h"
#include "../support/polling.h"
#include "db/pieces.h"
#include "main/build_preview.h"
#include "main/key_actions.h"
#include "main/targeting.h"
#include "protocol/server_messages.h"

namespace ilvo {
namespace {

using namespace test;

constexpr ClientId ANA = 1;
constexpr Vec3 DOWN{0.0f, -1.0f, 0.0f};

class BuildClick : public ServerTest {
protected:
    void SetUp() override {
        ServerConfig with_kit = config();
        with_kit.test_kit = true;
        start(with_kit);
        ana = std::make_unique<TestSession>(std::make_unique<FakeClient>(network(), ANA, "ana"), "ana", key_of(1));
        ASSERT_TRUE(pump_until([&] {
            return client().phase == SessionPhase::InGame && own_plot_slot(client()).has_value() &&
                   !client().inventory.empty() && client().inventory[0].has_value();
        }));
    }

    ClientState& client() { return ana->state(); }

    // Client frames and server ticks until `done`; the tick's piece changes kept.
    template <class Done>
    bool pump_until(Done&& done) {
        return poll_until(
            [&] {
                EXPECT_TRUE(ana->frame());
                const Tick tick = run_tick(*server_);
                changed.insert(changed.end(), tick.changes.pieces_changed.begin(), tick.changes.pieces_changed.end());
                EXPECT_TRUE(ana->frame());
            },
            done, std::chrono::seconds(20));
    }

    std::unique_ptr<TestSession> ana;
    std::vector<std::pair<std::uint16_t, PlacedPiece>> changed;
};

TEST_F(BuildClick, ThePlacedPieceIsStoredAndComesBack) {
    const PieceTable& table = server_->world.construction.piece_table;
    // Planks for a wooden floor, which the test kit does not give, and the
    // inventory the server sends.
    const std::uint16_t floor = table.by_id.at("piso_madeira");
    give(server_->players.logged_in.at(ANA), "tabua", 8);
    server_->connections->send(ANA, NetChannel::Reliable,
                               encode_inventory(server_->players.slots[server_->players.logged_in.at(ANA)].inventory));
    server_->connections->send_packets();
    ASSERT_TRUE(pump_until([&] { return material_lines(table.pieces[floor].cost, client()).empty(); }));
    const std::uint16_t slot = server_->players.logged_in.at(ANA);
    const MoveState pose = server_->players.slots[slot].pose;
    // Over the middle of a cell beside the spawn (the spawn may stand on a cell's edge).
    const Vec3 eye{pose.x + 1.0f, pose.y, pose.z + 1.0f};

    UiState ui;
    ui.build_mode = true;
    ui.selected_piece = floor;
    const SceneLayout scene;
    update_targeting(ui, scene, client(), eye, DOWN);
    ASSERT_EQ(ui.build_preview.state, PreviewState::valid) << ui.build_preview.refusal;
    const PlacedPiece ghost = ui.build_preview.ghost;

    InputSnapshot click;
    click.buttons_held.set(MOUSE_BUTTON_LEFT);
    const std::size_t notices = ana->received(ServerMsg::Notice).size();
    handle_input_actions(ui, click, client());
    ASSERT_TRUE(pump_until([&] { return ana->received(ServerMsg::Notice).size() > notices; }));
    EXPECT_TRUE(client().notices.back().text.starts_with("Construído: ")) << client().notices.back().text;

    Result<std::vector<StoredPiece>> rows = load_plot_pieces(server_->world.db);
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 1u);
    ASSERT_EQ(changed.size(), 1u);
    const auto& [plot, piece] = changed.front();
    EXPECT_EQ(plot, *own_plot_slot(client()));
    EXPECT_EQ(rows->front().id, piece.id);
    EXPECT_EQ((std::array{piece.type, std::uint16_t{piece.ax}, std::uint16_t{piece.az}, std::uint16_t{piece.level}}),
              (std::array{ghost.type, std::uint16_t{ghost.ax}, std::uint16_t{ghost.az}, std::uint16_t{ghost.level}}));
    EXPECT_EQ(client().inventory, server_->players.slots[slot].inventory) << "the materials taken";

    // The plot's replication brings it back.
    ASSERT_TRUE(pump_until([&] { return client().plot_pieces[plot].contains(piece.id); }));
    EXPECT_TRUE(ana->world().pieces().contains(piece.id)) << "its colliders";
    update_targeting(ui, scene, client(), eye, DOWN);
    EXPECT_EQ(ui.look_target, LookTarget(PieceTarget{plot, piece.id}));
    EXPECT_EQ(ui.build_preview.refusal, "Já existe uma peça aqui");
}

}  // namespace
}  // namespace ilvo
