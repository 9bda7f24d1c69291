/*
 * Feeds server messages one at a time to handle_server_message and checks how each one changes
 * ClientState. Covered are the login phase and own pose, player infos, the login challenge and
 * refusal, item names, the inventory, chest and skills views, ground items, notices and plot
 * owners. Also covered are the piece and recipe catalogues, plot pieces with their colliders in
 * the session's collision world, and craft and machine status. Messages come from the protocol
 * encoders, often cut short with cut() or written byte by byte. Most malformed kinds are dropped
 * whole, as expect_untouched confirms across every view, while item names, plot pieces, player
 * infos and refusals keep what was read before the cut.
 */
#include "session/message_handling.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../support/piece_fixture.h"
#include "../support/session_driver.h"
#include "common/console.h"
#include "construction/piece_geometry.h"
#include "net/fake_network.h"
#include "protocol/catalog_messages.h"
#include "protocol/login.h"
#include "protocol/plot_pieces.h"
#include "protocol/server_messages.h"

namespace ilvo {
namespace {

using test::TestSession;

// The nonzero fourth field means comparing the whole pose proves that a Welcome copies all four
// fields.
const MoveState SPAWN{10.0f, 2.7f, -20.0f, 1.0f};
const Appearance LOOK{1, 9, {228, 228, 222}, {40, 55, 85}};

// Truncates to length bytes; the cases pick lengths just short of a field the handler needs.
Message cut(Message message, std::size_t length) {
    message.resize(length);
    return message;
}

// A remote player with only its slot set and the default appearance.
RemotePlayer remote_at(std::uint16_t slot) {
    RemotePlayer player;
    player.slot = slot;
    return player;
}

// Uses 0 and quality 40 are fixed, so stacks differ only by item and quantity.
ItemStack stack(std::uint16_t item, std::uint32_t qty) {
    return ItemStack{.item = item, .qty = qty, .uses = 0, .quality = 40};
}

// The piece types of the fixture with 200 hit points each.
PieceTable sturdy_pieces() {
    PieceTable table = test::one_type_per_kind();
    // A known base of 200 makes restored hit points checkable by hand.
    for (PieceDef& def : table.pieces) def.hp = 200.0f;
    return table;
}

Message piece_catalog_message(const PieceTable& table) {
    Message message{tag_byte(ServerMsg::PieceCatalog)};
    encode_piece_catalog(message, table);
    return message;
}

// Tag, the plot as u16, the record count as u16, then each record's fields. The count always
// matches the records, so only cut() yields a short record.
Message plot_pieces_message(std::uint16_t plot, const std::vector<WirePiece>& pieces) {
    Message message{tag_byte(ServerMsg::PlotPieces)};
    write_u16(message, plot);
    write_u16(message, static_cast<std::uint16_t>(pieces.size()));
    for (const WirePiece& piece : pieces) write_fields(message, piece);
    return message;
}

// The four middle fields are the same for every piece built here.
WirePiece wire_piece(std::uint32_t id, std::uint16_t type, std::uint8_t quality = 50, std::uint8_t hp_percent = 100) {
    return WirePiece{id, type, 2, 2, 0, 0, quality, hp_percent};
}

class SessionMessages : public ::testing::Test {
protected:
    ClientState& state() { return session.state(); }
    // The session's collision world goes along so plot pieces can add and remove colliders.
    void feed(const Message& message) { handle_server_message(state(), message, session.world()); }
    void feed_all(const std::vector<Message>& messages) {
        for (const Message& message : messages) feed(message);
    }
    // Colliders are looked up by piece id alone, whatever the plot.
    bool has_colliders(std::uint32_t piece_id) { return session.world().pieces().contains(piece_id); }

    ConsoleCapture console;
    FakeServer server{4};
    TestSession session{std::make_unique<FakeClient>(server, 1, "ana"), "ana", test::key_of(1)};
};

// Nothing of the replicated world, the views or the own player has changed.
void expect_untouched(const ClientState& state, const std::string& what) {
    EXPECT_EQ(state.phase, SessionPhase::Connecting) << what;
    EXPECT_FALSE(state.own.slot) << what;
    EXPECT_FALSE(state.own.pose_valid) << what;
    EXPECT_TRUE(state.item_names.empty()) << what;
    // The untouched inventory is PLAYER_INVENTORY_SLOTS empty slots, not an empty list.
    EXPECT_EQ(state.inventory, ItemSlots(PLAYER_INVENTORY_SLOTS)) << what;
    EXPECT_TRUE(state.skills.empty()) << what;
    EXPECT_TRUE(state.pieces.pieces.empty()) << what;
    EXPECT_TRUE(state.recipes.recipes.empty()) << what;
    EXPECT_TRUE(state.notices.empty()) << what;
    EXPECT_FALSE(state.chest_view || state.machine_view || state.work_status) << what;
    EXPECT_TRUE(state.ground_items.empty() && state.plot_owners.empty() && state.plot_pieces.empty()) << what;
    EXPECT_TRUE(state.remote_players.empty() && state.player_infos.empty()) << what;
}

TEST_F(SessionMessages, TagsTheClientDoesNotHandleAndShortMessagesChangeNothing) {
    // Each case is a tag the client does not take or a message cut before a field it needs.
    // Welcome stops at 20 bytes, and PlayerInfo at 5 inside the name or at 7 before the flag byte.
    // LoginChallenge stops at 32, and plot 216 is refused even with no pieces.
    const struct {
        const char* name;
        Message message;
    } cases[] = {
        {"empty", {}},
        {"tag 0", {0, 1, 2, 3}},
        {"tag above 36", {37, 0, 0, 0, 0}},
        {"a client tag (LoginRequest)", encode_login_request("bia", test::key_of(2).public_key())},
        {"a client tag (Interact)", {13, 0, 1, 0, 0, 0}},
        {"Welcome of 20 bytes", cut(encode_tagged(Welcome{3, 60, 30, SPAWN}), 20)},
        {"PlayerInfo without its flag byte", cut(encode_tagged(PlayerInfo{3, "bia", 0, LOOK}), 7)},
        {"PlayerInfo whose name is cut short", cut(encode_tagged(PlayerInfo{3, "bia", 0, LOOK}), 5)},
        {"LoginChallenge of 32 bytes", cut(encode_login_challenge(LoginChallengeBytes{}), 32)},
        {"ItemNames without its count", {8, 1}},
        {"Inventory cut inside a slot", cut(encode_inventory({stack(1, 5)}), 8)},
        {"WorldItemAdded of 23 bytes", cut(encode_tagged(WorldItemAdded{7, 1, 2, 50, 1.0f, 2.0f, 3.0f}), 23)},
        {"Notice cut short", cut(encode_notice("Olá"), 3)},
        {"PlotOwner of 4 bytes", cut(encode_plot_owner(5, 2), 4)},
        {"PieceCatalog cut short", cut(piece_catalog_message(sturdy_pieces()), 20)},
        {"PlotPieces of 4 bytes", {23, 1, 0, 1}},
        {"PlotPieces for plot 216", plot_pieces_message(216, {})},
        {"ChestContents of 4 bytes", {26, 1, 0, 0}},
        {"ChestContents with its slots cut short", cut(encode_tagged(ChestContents{9, {stack(1, 1)}}), 9)},
        {"Skills without the training byte", cut(encode_tagged(Skills{{{"Coleta", 1.0f}}, std::nullopt}), 12)},
        {"CraftStatus of 12 bytes", cut(encode_craft_status(CraftJobStatus{1, 1.0f, 2.0f, 3}), 12)},
        {"MachineStatus without its status text",
         cut(encode_tagged(MachineStatus{9, {}, {}, std::nullopt, "Parado"}), 22)},
    };
    // All cases share one state, so a change left by any case also fails the checks after it.
    for (const auto& c : cases) {
        feed(c.message);
        expect_untouched(state(), c.name);
    }
}

// A place that is not a number is none: the message is dropped whole.
TEST_F(SessionMessages, PositionsThatAreNotNumbersDropTheirMessage) {
    // The trailing underscore avoids the NAN macro from the C maths header.
    constexpr float NAN_ = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Message message;
    } cases[] = {
        {"Welcome at x NaN", encode_tagged(Welcome{3, 60, 30, {NAN_, 2.7f, -20.0f, 1.0f}})},
        {"Welcome at an infinite eye height", encode_tagged(Welcome{3, 60, 30, {10.0f, INF, -20.0f, 1.0f}})},
        {"Welcome at z minus infinity", encode_tagged(Welcome{3, 60, 30, {10.0f, 2.7f, -INF, 1.0f}})},
        {"Welcome with its feet NaN", encode_tagged(Welcome{3, 60, 30, {10.0f, 2.7f, -20.0f, NAN_}})},
        {"WorldItemAdded at x NaN", encode_tagged(WorldItemAdded{7, 1, 2, 50, NAN_, 2.0f, 3.0f})},
        {"WorldItemAdded at an infinite y", encode_tagged(WorldItemAdded{7, 1, 2, 50, 1.0f, INF, 3.0f})},
        {"WorldItemAdded at z minus infinity", encode_tagged(WorldItemAdded{7, 1, 2, 50, 1.0f, 2.0f, -INF})},
    };
    for (const auto& c : cases) {
        feed(c.message);
        expect_untouched(state(), c.name);
    }
    // No Welcome got as far as logging in, so none was half applied.
    EXPECT_TRUE(console.lines().empty()) << "no login line";
}

TEST_F(SessionMessages, WelcomeEntersTheGameAtTheServersPose) {
    ConsoleCapture console;
    feed(encode_tagged(Welcome{3, 60, 20, SPAWN}));
    EXPECT_EQ(state().phase, SessionPhase::InGame);
    EXPECT_EQ(state().own.slot, 3);
    EXPECT_EQ(state().own.snapshot_rate, 20u);
    EXPECT_TRUE(state().own.pose_valid);
    EXPECT_EQ(state().own.current, SPAWN);
    EXPECT_EQ(state().own.previous, SPAWN);
    EXPECT_EQ(console.texts(Stream::out), (std::vector<std::string>{"[net] logged in as ana (#3, 20 Hz snapshots)"}));
}

TEST_F(SessionMessages, WelcomeWithSnapshotRateZeroCountsAsOne) {
    feed(encode_tagged(Welcome{3, 60, 0, SPAWN}));
    EXPECT_EQ(state().own.snapshot_rate, 1u);
}

TEST_F(SessionMessages, ASecondWelcomeResetsThePoseAndKeepsThePrediction) {
    feed(encode_tagged(Welcome{3, 60, 30, SPAWN}));
    // One predicted step leaves sequence 1 and one history entry, which the second Welcome must
    // keep.
    predict_local_player(state(), test::walk_forward(), session.world());
    const MoveState elsewhere{50.0f, 1.7f, 50.0f, 0.0f};
    feed(encode_tagged(Welcome{4, 60, 30, elsewhere}));
    EXPECT_EQ(state().own.slot, 4);
    EXPECT_EQ(state().own.current, elsewhere);
    EXPECT_EQ(state().own.previous, elsewhere);
    EXPECT_EQ(state().own.sequence, 1u);
    EXPECT_EQ(state().own.history.size(), 1u);
}

TEST_F(SessionMessages, PlayerInfoKeepsNameAndAppearance) {
    const Message complete = encode_tagged(PlayerInfo{7, "Bia", 0, LOOK});
    // A complete PlayerInfo is tag, slot u16, a length-prefixed name and a flag byte, 8 bytes for
    // Bia, then 8 appearance bytes. The name survives a cut after the flag byte, five of the eight
    // appearance bytes give the default look, and 0xFF in the name becomes U+FFFD.
    const struct {
        const char* name;
        Message message;
        PlayerInfoEntry expected;
    } cases[] = {
        {"complete", complete, {"Bia", LOOK}},
        {"ending right after the flag byte", cut(complete, 8), {"Bia", Appearance{}}},
        {"with five of the eight appearance bytes", cut(complete, 13), {"Bia", Appearance{}}},
        {"a name of invalid UTF-8",
         {2, 7, 0, 3, 'B', 0xFF, 'a', 0},
         {"B\xEF\xBF\xBD"
          "a",
          Appearance{}}},
    };
    for (const auto& c : cases) {
        // Cleared per case so contains(7) reflects this case's message alone.
        state().player_infos.clear();
        feed(c.message);
        ASSERT_TRUE(state().player_infos.contains(7)) << c.name;
        EXPECT_EQ(state().player_infos.at(7), c.expected) << c.name;
        EXPECT_EQ(player_name(state(), 7), c.expected.name) << c.name;
    }
    // No name for a slot never announced.
    EXPECT_FALSE(player_name(state(), 8));
}

TEST_F(SessionMessages, PlayerInfoGivesAKnownRemotePlayerItsAppearance) {
    state().remote_players[7] = remote_at(7);
    feed(encode_tagged(PlayerInfo{7, "Bia", 1, LOOK}));
    EXPECT_EQ(state().remote_players.at(7).appearance, LOOK);
}

TEST_F(SessionMessages, PlayerLeftForgetsTheSlot) {
    feed(encode_tagged(PlayerInfo{7, "Bia", 0, LOOK}));
    feed(encode_tagged(PlayerInfo{8, "Caio", 0, LOOK}));
    state().remote_players[7] = remote_at(7);
    // PlayerLeft is tag 3 plus a u16 slot, so this 2-byte message lacks the slot's second byte.
    feed({3, 7});
    EXPECT_TRUE(state().player_infos.contains(7)) << "a message of 2 bytes is ignored";
    feed(encode_tagged(PlayerLeft{7}));
    EXPECT_FALSE(state().player_infos.contains(7));
    EXPECT_FALSE(state().remote_players.contains(7));
    EXPECT_TRUE(state().player_infos.contains(8));
}

TEST_F(SessionMessages, ALoginChallengeIsSignedOnlyWhileLoggingIn) {
    // The first frame sends the login request; draining it here leaves only a proof for the
    // receive below.
    ASSERT_TRUE(session.frame());
    ASSERT_TRUE(server.receive(1, NetChannel::Reliable)) << "the login request";
    const LoginChallengeBytes challenge{1, 2, 3, 4, 5};
    const LoginRequest request{"ana", state().key.public_key()};
    const struct {
        const char* name;
        SessionPhase phase;
        bool answered;
    } cases[] = {
        {"connecting", SessionPhase::Connecting, false},
        {"logging in", SessionPhase::LoggingIn, true},
        {"in game", SessionPhase::InGame, false},
        {"refused", SessionPhase::Refused, false},
    };
    for (const auto& c : cases) {
        state().phase = c.phase;
        feed(encode_login_challenge(challenge));
        // send_packets pushes any reply the handler queued to the fake server before receive looks
        // for it.
        state().connection->send_packets();
        const std::optional<Message> proof = server.receive(1, NetChannel::Reliable);
        EXPECT_EQ(proof.has_value(), c.answered) << c.name;
        if (proof) {
            // A proof is 65 bytes and must verify against the same request and challenge.
            EXPECT_EQ(proof->size(), 65u) << c.name;
            EXPECT_TRUE(verify_login_proof(*proof, request, challenge)) << c.name;
        }
    }
}

TEST_F(SessionMessages, LoginRefusedKeepsTheTextItCanRead) {
    // Refusal always ends the login, and the text is whatever could be read: a length byte past
    // the end gives an empty text, and a lead byte 0xC3 with nothing after it becomes U+FFFD.
    const struct {
        const char* name;
        Message message;
        std::string text;
    } cases[] = {
        {"a whole text", encode_login_refused("Nome inválido"), "Nome inválido"},
        {"a length byte larger than the rest", {7, 10, 'a', 'b'}, ""},
        {"the tag alone", {7}, ""},
        {"invalid UTF-8", {7, 2, 'a', 0xC3}, "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        // A capture per case, so each compares only its own error line.
        ConsoleCapture console;
        state().phase = SessionPhase::LoggingIn;
        feed(c.message);
        EXPECT_EQ(state().phase, SessionPhase::Refused) << c.name;
        EXPECT_EQ(state().refusal, c.text) << c.name;
        EXPECT_EQ(console.texts(Stream::err), (std::vector<std::string>{"[net] login refused: " + c.text})) << c.name;
    }
}

TEST_F(SessionMessages, ItemNamesStopAtTheFirstNameCutShort) {
    // Tag 8, a u16 count of 3, then length-prefixed names; the third claims 5 bytes but has 1, so
    // reading stops with two names.
    Message message{8, 3, 0, 3, 'p', 'a', 'a', 3, 'm', 'a', 'c', 5, 'o'};
    feed(message);
    EXPECT_EQ(state().item_names, (std::vector<std::string>{"paa", "mac"}));
    // A count of 0 empties the list.
    feed({8, 0, 0});
    EXPECT_TRUE(state().item_names.empty());
}

TEST_F(SessionMessages, InventoryChestAndSkillsReplaceTheirViews) {
    feed_all({
        encode_inventory({stack(1, 5), std::nullopt}),
        encode_tagged(ChestContents{0x01020304, {std::nullopt, stack(2, 7)}}),
        encode_tagged(Skills{{{"Coleta", 12.5f}, {"Olaria", 0.0f}}, SkillId::olaria}),
    });
    EXPECT_EQ(state().inventory, (ItemSlots{stack(1, 5), std::nullopt}));
    EXPECT_EQ(state().chest_view, (ChestView{0x01020304, {std::nullopt, stack(2, 7)}}));
    EXPECT_EQ(state().skills, (std::vector<SkillRow>{{"Coleta", 12.5f}, {"Olaria", 0.0f}}));
    EXPECT_EQ(state().training, SkillId::olaria);

    feed(encode_tagged(Skills{{{"Coleta", 13.0f}}, std::nullopt}));
    EXPECT_FALSE(state().training) << "255 is no training";
}

TEST_F(SessionMessages, GroundItemsComeAndGo) {
    feed(encode_tagged(WorldItemAdded{7, 1, 3, 50, 1.0f, 2.0f, 3.0f}));
    feed(encode_tagged(WorldItemAdded{8, 2, 1, 20, 4.0f, 5.0f, 6.0f}));
    // A second WorldItemAdded with id 7 overwrites the first rather than adding.
    feed(encode_tagged(WorldItemAdded{7, 1, 2, 50, 1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(state().ground_items.at(7), (GroundItem{2, 1, 50, 1.0f, 2.0f, 3.0f})) << "replaced";
    // WorldItemRemoved is tag 11 plus a u32 id, so 4 bytes lack the id's last byte.
    feed({11, 8, 0, 0});
    EXPECT_TRUE(state().ground_items.contains(8)) << "a removal of 4 bytes is ignored";
    feed(encode_tagged(WorldItemRemoved{8}));
    EXPECT_FALSE(state().ground_items.contains(8));
    // Removing an id that is not there changes nothing.
    feed(encode_tagged(WorldItemRemoved{99}));
    EXPECT_EQ(state().ground_items.size(), 1u);
}

TEST_F(SessionMessages, NoticesKeepTheLastSixWithTheirArrival) {
    for (int i = 1; i <= 7; ++i) {
        feed(encode_notice("aviso " + std::to_string(i)));
        // One frame per notice, so their arrivals are a frame apart.
        ASSERT_TRUE(session.frame());
    }
    ASSERT_EQ(state().notices.size(), 6u);
    EXPECT_EQ(state().notices.front().text, "aviso 2");
    EXPECT_EQ(state().notices.back().text, "aviso 7");
    // Only the newest six are kept: notice 1 is gone, and six arrivals a frame apart put 5 frames
    // between the first and last kept.
    EXPECT_EQ(state().notices.back().arrival - state().notices.front().arrival, 5 * test::FRAME);

    // Length 3 over 'a' and E2 82, a three-byte sequence missing its last byte, which becomes one
    // U+FFFD.
    feed({12, 3, 'a', 0xE2, 0x82});
    EXPECT_EQ(state().notices.back().text, "a\xEF\xBF\xBD");
}

TEST_F(SessionMessages, PlotOwnersFollowTheServer) {
    feed(encode_plot_owner(5, 2));
    feed(encode_plot_owner(6, 3));
    // A new owner replaces plot 5's old one; an owner of nullopt below removes the entry.
    feed(encode_plot_owner(5, 4));
    EXPECT_EQ(state().plot_owners, (std::map<std::uint16_t, std::uint16_t>{{5, 4}, {6, 3}}));
    feed(encode_plot_owner(6, std::nullopt));
    EXPECT_EQ(state().plot_owners, (std::map<std::uint16_t, std::uint16_t>{{5, 4}}));
}

TEST_F(SessionMessages, TheOwnPlotIsTheOneTheOwnSlotHolds) {
    feed(encode_plot_owner(5, 2));
    feed(encode_plot_owner(9, 3));
    // Plot 9's owner is 3, and the own slot becomes 3 only with the Welcome below.
    EXPECT_FALSE(own_plot_slot(state())) << "the own slot is not known yet";
    feed(encode_tagged(Welcome{3, 60, 30, SPAWN}));
    EXPECT_EQ(own_plot_slot(state()), 9);
    feed(encode_plot_owner(9, std::nullopt));
    EXPECT_FALSE(own_plot_slot(state()));
}

TEST_F(SessionMessages, CataloguesAreReplacedWhole) {
    feed(piece_catalog_message(sturdy_pieces()));
    EXPECT_EQ(state().pieces, sturdy_pieces());

    RecipeTable recipes;
    // A hand-made table with its by_id index, so equality covers both.
    recipes.recipes.push_back(RecipeDef{});
    recipes.recipes[0].id = "tijolo";
    recipes.recipes[0].name = "Tijolo";
    recipes.by_id.emplace("tijolo", 0);
    Message recipe_message{tag_byte(ServerMsg::RecipeCatalog)};
    encode_recipe_list(recipe_message, recipes);
    feed(recipe_message);
    EXPECT_EQ(state().recipes, recipes);
}

TEST_F(SessionMessages, PlotPiecesRestoreHitPointsAndColliders) {
    feed(piece_catalog_message(sturdy_pieces()));
    feed(plot_pieces_message(12, {wire_piece(1, test::FLOOR, 50, 100), wire_piece(2, test::WALL, 100, 100),
                                  wire_piece(3, test::FLOOR, 100, 50)}));
    const PlotPieceMap& plot = state().plot_pieces.at(12);
    EXPECT_FLOAT_EQ(plot.at(1).hp, 200.0f) << "100 % at quality 50 of 200";
    EXPECT_FLOAT_EQ(plot.at(2).hp, 300.0f) << "100 % at quality 100 of 200";
    // Quality 100 at 50 %: half of 300.
    EXPECT_FLOAT_EQ(plot.at(3).hp, 150.0f);
    EXPECT_EQ(plot.at(2).type, test::WALL);
    for (std::uint32_t id : {1u, 2u, 3u}) EXPECT_TRUE(has_colliders(id)) << id;

    // The plot's corner as the client holds it; the first collider must match piece_bounds at that
    // corner.
    const PlotCorner origin = state().plot_origins[12];
    const std::vector<Aabb> expected =
        piece_bounds(state().pieces.pieces[test::WALL], plot.at(2), origin.x, origin.z).boxes;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(session.world().pieces().at(2).boxes[0].min, expected[0].min) << "placed at the plot's origin";
}

TEST_F(SessionMessages, PlotPiecesSkipUnknownTypesAndStopAtACutRecord) {
    feed(piece_catalog_message(sturdy_pieces()));
    const Message message = plot_pieces_message(3, {wire_piece(1, test::FLOOR), wire_piece(2, test::UNKNOWN_TYPE),
                                                    wire_piece(3, test::CHEST), wire_piece(4, test::FLOOR)});
    // Dropping the last byte cuts only record 4.
    feed(cut(message, message.size() - 1));
    const PlotPieceMap& plot = state().plot_pieces.at(3);
    EXPECT_TRUE(plot.contains(1));
    EXPECT_FALSE(plot.contains(2)) << "type outside the catalogue";
    EXPECT_TRUE(plot.contains(3)) << "later records still apply";
    EXPECT_FALSE(plot.contains(4)) << "cut short";
    EXPECT_FALSE(has_colliders(2));
    EXPECT_FALSE(has_colliders(4));

    // A second message for plot 3 carries only id 1.
    feed(plot_pieces_message(3, {WirePiece{1, test::WALL, 5, 5, 1, 1, 80, 50}}));
    EXPECT_EQ(state().plot_pieces.at(3).at(1).type, test::WALL) << "the same id is replaced";
    // Size 2, ids 1 and 3, so a message for a loaded plot merges by id rather than replacing the
    // plot.
    EXPECT_EQ(state().plot_pieces.at(3).size(), 2u);

    feed(plot_pieces_message(4, {}));
    EXPECT_FALSE(state().plot_pieces.contains(4)) << "no pieces, no plot";
}

TEST_F(SessionMessages, PlotPiecesBeforeTheCatalogueAreSkipped) {
    // With no catalogue every type is unknown, so nothing is kept and no plot entry is made.
    feed(plot_pieces_message(3, {wire_piece(1, test::FLOOR)}));
    EXPECT_FALSE(state().plot_pieces.contains(3));
    EXPECT_FALSE(has_colliders(1));
}

TEST_F(SessionMessages, ARemovedPieceLeavesItsPlotItsCollidersAndItsChestView) {
    feed(piece_catalog_message(sturdy_pieces()));
    feed(plot_pieces_message(3, {wire_piece(1, test::CHEST), wire_piece(2, test::FLOOR)}));
    feed(encode_tagged(ChestContents{1, {}}));

    // PieceRemoved is tag 24, a u16 plot and a u32 id, so 6 bytes lack the id's last byte.
    feed({24, 3, 0, 1, 0, 0});
    EXPECT_TRUE(state().plot_pieces.at(3).contains(1)) << "a removal of 6 bytes is ignored";

    feed(encode_tagged(PieceRemoved{3, 2}));
    EXPECT_FALSE(state().plot_pieces.at(3).contains(2));
    EXPECT_FALSE(has_colliders(2));
    EXPECT_TRUE(state().chest_view) << "another piece's removal keeps the chest open";

    feed(encode_tagged(PieceRemoved{3, 1}));
    // The chest view closes when its own piece goes.
    EXPECT_FALSE(state().chest_view);
    EXPECT_FALSE(has_colliders(1));
}

TEST_F(SessionMessages, APieceRemovedFromAnUnloadedPlotStillLosesItsColliders) {
    feed(piece_catalog_message(sturdy_pieces()));
    feed(plot_pieces_message(3, {wire_piece(1, test::FLOOR)}));
    // Plot 4 holds no piece 1, yet the colliders, kept by piece id, go anyway.
    feed(encode_tagged(PieceRemoved{4, 1}));
    EXPECT_TRUE(state().plot_pieces.at(3).contains(1)) << "plot 4 holds no such piece";
    EXPECT_FALSE(has_colliders(1));
}

TEST_F(SessionMessages, AnUnloadedPlotTakesItsPiecesAndCollidersButNotTheChestView) {
    feed(piece_catalog_message(sturdy_pieces()));
    feed(plot_pieces_message(3, {wire_piece(1, test::CHEST), wire_piece(2, test::FLOOR)}));
    feed(plot_pieces_message(4, {wire_piece(5, test::FLOOR)}));
    feed(encode_tagged(ChestContents{1, {}}));
    // Unloading plot 3 drops pieces 1 and 2 and their colliders but leaves plot 4's piece 5 and
    // the open chest view of piece 1.
    feed(encode_tagged(PlotUnloaded{3}));
    EXPECT_FALSE(state().plot_pieces.contains(3));
    EXPECT_FALSE(has_colliders(1));
    EXPECT_FALSE(has_colliders(2));
    EXPECT_TRUE(has_colliders(5));
    EXPECT_TRUE(state().chest_view);
}

TEST_F(SessionMessages, CraftStatusWithRecipeMinusOneClearsTheWorkWhateverItHolds) {
    ASSERT_TRUE(session.frame());
    // Arrival is stamped with the clock after one frame.
    feed(encode_craft_status(CraftJobStatus{4, 1.5f, 3.0f, 9}));
    ASSERT_TRUE(state().work_status);
    EXPECT_EQ(state().work_status->job, (CraftJobStatus{4, 1.5f, 3.0f, 9}));
    EXPECT_EQ(state().work_status->arrival, test::FRAME);

    // Tag 35, then 0xFFFF, the -1 recipe as a u16, then ordinary values; the recipe alone clears
    // the work.
    Message stop{35, 0xFF, 0xFF};
    write_f32(stop, 2.0f);
    write_f32(stop, 3.0f);
    write_u16(stop, 5);
    feed(stop);
    EXPECT_FALSE(state().work_status);
}

TEST_F(SessionMessages, MachineStatusWithoutAJobKeepsItsSlotsAndText) {
    feed(encode_tagged(MachineStatus{9, {stack(1, 2)}, {std::nullopt}, std::nullopt, "Sem receita"}));
    ASSERT_TRUE(state().machine_view);
    EXPECT_EQ(state().machine_view->piece_id, 9u);
    EXPECT_EQ(state().machine_view->input, (ItemSlots{stack(1, 2)}));
    EXPECT_EQ(state().machine_view->output, (ItemSlots{std::nullopt}));
    EXPECT_EQ(state().machine_view->status, "Sem receita");
    EXPECT_FALSE(state().machine_view->job);

    const MachineJobStatus job{2, 4.0f, 10.0f, 3, 60};
    // A later status with a job replaces the view's job.
    feed(encode_tagged(MachineStatus{9, {}, {}, job, "Queimando"}));
    EXPECT_EQ(state().machine_view->job, job);
}

}  // namespace
}  // namespace ilvo
