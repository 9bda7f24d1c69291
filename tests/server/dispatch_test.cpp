/*
 * Drives dispatch_request directly against a seated player in a started ServerTest, then checks
 * what the fake client receives and what the shared Tick records. Each request goes through
 * request_from, which dispatches the message, flushes the connections and turns the received
 * messages into short reply descriptions. Most cases sit in two tables. CASES pairs a prepare step
 * with a message builder and the expected replies. cooldown_cases sends timed steps on the fake
 * clock. The fields chest_, kiln_ and floor_ carry piece ids from a case's prepare step to its
 * message builder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/fields.h"
#include "replies.h"
#include "server/requests/dispatch.h"
#include "server/tick/tick.h"
#include "server_fixture.h"

namespace ilvo::test {
namespace {

// Each player has a client id for its fake connection and a slot index; dispatch and the world use
// the slot.
constexpr ClientId ANA_CLIENT = 1;
constexpr std::uint16_t ANA = 0;
constexpr ClientId BRUNO_CLIENT = 2;
constexpr std::uint16_t BRUNO = 1;

// Encodes any request with its tag byte in front, so it can be cut short or set beside hand-built
// bytes.
template <class Request>
Message bytes(const Request& request) {
    return encode_tagged(request);
}

// Truncates an encoded message to length bytes, stopping the body partway for the short-message
// cases.
Message cut(Message message, std::size_t length) {
    message.resize(length);
    return message;
}

// Ana holds a plot, stands at its spawn and carries the test kit with
// mortar and planks besides; every request is dispatched in one tick.
class DispatchTest : public ServerTest {
public:
    void SetUp() override {
        start();
        // client_ is the fake client of Ana's seat; request reads her replies from it.
        client_ = &seated_player(ANA_CLIENT, ANA, "ana");
        plot_ = give_plot(ANA);
        give_test_kit(ANA);
        give(ANA, "argamassa", 40);
        give(ANA, "tabua", 40);
    }

    PlayerSlot& ana() { return server_->players.slots[ANA]; }
    Server& server() { return *server_; }

    // Dispatches the message now and returns what Ana received.
    std::vector<std::string> request(const Message& message) { return request_from(ANA, *client_, message); }

    std::vector<std::string> request_from(std::uint16_t slot, FakeClient& client, const Message& message) {
        // Dispatch always uses the fixture's tick_, so changes and queued actions build up across
        // every request of a test.
        dispatch_request(*server_, tick_, slot, message);
        // send_packets flushes the replies so received(client) can read them; received drains
        // them, so each call returns only this request's replies.
        server_->connections->send_packets();
        return describe_replies(received(client));
    }

    // A piece Ana places at the cell, its id.
    std::uint32_t place(const char* kind, std::uint8_t ax, std::uint8_t az) {
        const std::uint16_t type = server_->world.construction.piece_table.by_id.at(kind);
        // Counting the entries first lets the check below see whether this placement added one,
        // even when earlier pieces are already recorded.
        const std::size_t before = tick_.changes.pieces_changed.size();
        const std::vector<std::string> replies = request(bytes(PlacePiece{BuildRequest{type, ax, az, 0, 0}}));
        // Moves the clock past the building cooldown so the next placement, repair or dismantle is
        // not dropped; PlaceTwiceWithin150ms shows that a second build 100 ms later gets no reply.
        clock_->advance(BUILDING_COOLDOWN);
        EXPECT_GT(tick_.changes.pieces_changed.size(), before) << kind << ": " << ::testing::PrintToString(replies);
        // Returns the id of the last recorded piece, or 0 when none is recorded; only the
        // EXPECT_GT above shows that the id came from this placement.
        return tick_.changes.pieces_changed.empty() ? 0 : tick_.changes.pieces_changed.back().second.id;
    }

    // A chest or kiln stands on a floor of its own.
    std::uint32_t place_on_floor(const char* kind, std::uint8_t ax, std::uint8_t az) {
        place("piso_pedra", ax, az);
        return place(kind, ax, az);
    }

    // Both lookups use at(), so an unknown id throws std::out_of_range and fails the test instead
    // of sending a wrong type.
    std::uint16_t piece_type(const char* kind) const { return server_->world.construction.piece_table.by_id.at(kind); }
    std::uint16_t recipe(const char* id) const { return server_->world.production.recipes.by_id.at(id); }

    // Feet beside the stone deposit of the small city.
    void stand_at_stone() { ana().pose = MoveState{10.0f, EYE_HEIGHT, 12.5f, 0.0f}; }

    // The first inventory slot holding the item.
    std::uint8_t slot_of(const char* item) {
        // Dereferences the lookup result, so the item name must exist in the item table.
        const std::uint16_t index = *find_item(server_->world.item_table, item);
        for (std::size_t i = 0; i < ana().inventory.size(); ++i) {
            if (ana().inventory[i] && ana().inventory[i]->item == index) return static_cast<std::uint8_t>(i);
        }
        // Records the failure but still returns slot 0, so the calling lambda can finish building
        // its message.
        ADD_FAILURE() << "no " << item;
        return 0;
    }

    void give_pickaxe() {
        const std::uint16_t pickaxe = *find_item(server_->world.item_table, "picareta");
        // Slot 29 is empty after setup, as the DropEmptySlot case expects, so the pickaxe replaces
        // nothing.
        ana().inventory[29] = ItemStack{pickaxe, 1, 50, 60};
    }

    FakeClient* client_ = nullptr;
    std::uint16_t plot_ = 0;
    // One Tick for the whole test; the tests on recorded changes and queue order read what the
    // earlier requests left in it.
    Tick tick_;
    // Each of these three is set by a prepare step and read by a message builder; each stays 0
    // until a piece is placed.
    std::uint32_t chest_ = 0;
    std::uint32_t kiln_ = 0;
    std::uint32_t floor_ = 0;
};

// A reply line that ends in "*" matches every line that begins like it.
void expect_replies(const std::vector<std::string>& got, const std::vector<std::string>& expected) {
    // ASSERT stops the check on a count mismatch, so the loop never indexes past either vector.
    ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        const std::string& want = expected[i];
        // For example, "Notice: +*" accepts any line beginning "Notice: +", because the '*' is
        // dropped before the prefix test.
        if (want.ends_with("*")) {
            EXPECT_TRUE(got[i].starts_with(want.substr(0, want.size() - 1))) << got[i] << " vs " << want;
        } else {
            EXPECT_EQ(got[i], want);
        }
    }
}

// Plain function pointers are enough because every builder is a captureless lambda. prepare runs
// before message, so message can read ids that prepare stored in the fixture.
struct DispatchCase {
    const char* name;
    void (*prepare)(DispatchTest&);
    Message (*message)(DispatchTest&);
    std::vector<std::string> replies;
};

class DispatchCases : public DispatchTest, public ::testing::WithParamInterface<DispatchCase> {};

// Every too-short request in the first group of CASES answers with this notice.
const char* const INVALID = "Notice: Pedido inválido";

// Prepared states.
void nothing(DispatchTest&) {}
void at_stone(DispatchTest& t) { t.stand_at_stone(); }
// Places a stone floor at cell 17,17 and keeps its id for the Repair and Dismantle cases.
void with_floor(DispatchTest& t) { t.floor_ = t.place("piso_pedra", 17, 17); }
void with_worn_floor(DispatchTest& t) {
    with_floor(t);
    // The floor is the only piece Ana owns here, so back() is the floor. At 10 hp it needs repair,
    // while a fresh floor is answered as being in good repair.
    t.server().world.construction.pieces_by_owner.at(*t.ana().account).back().hp = 10.0f;
}
void with_chest(DispatchTest& t) { t.chest_ = t.place_on_floor("bau_pedra", 17, 23); }
void with_kiln(DispatchTest& t) { t.kiln_ = t.place_on_floor("forno_pedra", 21, 23); }
// Drops inventory slot 0; the dropped item's id ends up last in tick_.changes.items_changed, where
// the PickUp case reads it.
void with_dropped_item(DispatchTest& t) { t.request(bytes(DropItem{0})); }
// Frees Ana's plot, so requests that need a loaded plot are refused.
void without_plot(DispatchTest& t) { release_plot(t.server().world, PlotSlot::player(*t.ana().account)); }

// N is deduced from the braced list, so raw({14}) is a one-byte message holding only the tag.
template <std::size_t N>
Message raw(const std::uint8_t (&data)[N]) {
    return Message(data, data + N);
}

const DispatchCase CASES[] = {
    // Too short: the tags that answer.
    {"InteractShort", nothing, [](DispatchTest&) { return cut(bytes(Interact{}), 3); }, {INVALID}},
    {"InteractUnknownKind",
     nothing,
     [](DispatchTest&) {
         // A body whose kind value the server does not accept, as the case name says; it gets the
         // same invalid notice as the short ones.
         return raw({13, 2, 0, 0, 0, 0});
     },
     {INVALID}},
    {"DropShort", nothing, [](DispatchTest&) { return raw({14}); }, {INVALID}},
    {"PlaceShort", nothing, [](DispatchTest&) { return cut(bytes(PlacePiece{}), 6); }, {INVALID}},
    {"DismantleShort", nothing, [](DispatchTest&) { return cut(bytes(DismantlePiece{}), 4); }, {INVALID}},
    {"RepairShort", nothing, [](DispatchTest&) { return cut(bytes(RepairPiece{}), 4); }, {INVALID}},
    {"TransferShort", nothing, [](DispatchTest&) { return cut(bytes(ContainerTransfer{}), 6); }, {INVALID}},
    {"CraftShort", nothing, [](DispatchTest&) { return cut(bytes(CraftRequest{}), 4); }, {INVALID}},
    {"OpenShortReadsPieceZero",
     nothing,
     [](DispatchTest&) {
         // As the case name says, the missing id reads as piece 0, which Ana does not own, so she
         // gets the owner notice instead of the invalid one.
         return raw({20, 1});
     },
     {"Notice: Só o dono pode abrir este baú"}},
    // Dropped without a reply.
    {"Empty", nothing, [](DispatchTest&) { return Message{}; }, {}},
    {"LoginRequestAfterLogin",
     nothing,
     [](DispatchTest&) {
         // Login messages from a player who is already seated get no answer.
         return raw({4, 3, 'a', 'n', 'a'});
     },
     {}},
    {"LoginProofAfterLogin",
     nothing,
     [](DispatchTest&) {
         return raw({6, 0, 0});
     },
     {}},
    {"TagZero", nothing, [](DispatchTest&) { return raw({0}); }, {}},
    {"ServerTagNotice",
     nothing,
     [](DispatchTest&) {
         // Tags that the server itself sends get no reply when a client sends them.
         return raw({12, 1, 'x'});
     },
     {}},
    {"ServerTagPlotOwner",
     nothing,
     [](DispatchTest&) {
         return raw({16, 0, 0, 0, 0});
     },
     {}},
    {"ServerTagPieceCatalog", nothing, [](DispatchTest&) { return raw({22}); }, {}},
    {"ServerTagChestContents", nothing, [](DispatchTest&) { return raw({26}); }, {}},
    {"TagAbove32",
     nothing,
     [](DispatchTest&) {
         // Tags above 32, up to 255, get no answer either.
         return raw({33, 1, 2});
     },
     {}},
    {"Tag255", nothing, [](DispatchTest&) { return raw({255}); }, {}},
    {"OfferShort",
     nothing,
     [](DispatchTest&) {
         // Unlike the short messages in the first group, short social requests are dropped
         // silently.
         return raw({29, 1});
     },
     {}},
    {"ToggleShort",
     nothing,
     [](DispatchTest&) {
         return raw({31, 1});
     },
     {}},
    {"CloseContainer", nothing, [](DispatchTest&) { return raw({32}); }, {}},
    {"OfferQueued", nothing, [](DispatchTest&) { return bytes(OfferLesson{1}); }, {}},
    {"AcceptQueued", nothing, [](DispatchTest&) { return bytes(AcceptLesson{}); }, {}},
    {"ToggleQueued", nothing, [](DispatchTest&) { return bytes(TogglePermission{1}); }, {}},
    // Refused by the rule, with its text.
    {"PickUpGone",
     nothing,
     [](DispatchTest&) {
         // Id 999 names no ground item.
         return bytes(Interact{InteractTarget::ground_item, 999});
     },
     {"Notice: Esse item não está mais aí"}},
    {"HarvestFar",
     nothing,
     [](DispatchTest&) {
         // Ana is still at her plot's spawn, out of reach of node 0, which lies at the stone
         // deposit.
         return bytes(Interact{InteractTarget::resource_node, 0});
     },
     {"Notice: Longe demais"}},
    {"HarvestUnknownNode",
     at_stone,
     [](DispatchTest&) {
         // Standing beside the stone deposit passes the distance check, so only the unknown id 99
         // is refused.
         return bytes(Interact{InteractTarget::resource_node, 99});
     },
     {"Notice: Alvo inválido"}},
    {"DropEmptySlot", nothing, [](DispatchTest&) { return bytes(DropItem{29}); }, {"Notice: Espaço vazio"}},
    {"TeleportWithoutPlot",
     without_plot,
     [](DispatchTest&) { return bytes(TeleportHome{}); },
     {"Notice: Você não tem lote carregado"}},
    {"PlaceUnknownType",
     nothing,
     [](DispatchTest&) {
         // 9999 is not a piece type in the table.
         return bytes(PlacePiece{BuildRequest{9999, 17, 17, 0, 0}});
     },
     {"Notice: Peça desconhecida"}},
    {"DismantleNotOwn",
     nothing,
     [](DispatchTest&) { return bytes(DismantlePiece{999}); },
     {"Notice: Só o dono pode mexer nesta peça"}},
    {"RepairIntact",
     with_floor,
     [](DispatchTest& t) { return bytes(RepairPiece{t.floor_}); },
     {"Notice: Piso de pedra está em bom estado"}},
    {"OpenNotAChest",
     nothing,
     [](DispatchTest&) { return bytes(OpenContainer{999}); },
     {"Notice: Só o dono pode abrir este baú"}},
    {"TransferNotAChest",
     nothing,
     [](DispatchTest&) {
         // Id 999 is not a chest, and the reply is the same as for another player's chest.
         return bytes(ContainerTransfer{999, ContainerArea::inventory, 0});
     },
     {"Notice: Só o dono pode abrir este baú"}},
    {"CraftUnknownRecipe",
     nothing,
     [](DispatchTest&) {
         // 0xFFFF is not a recipe index.
         return bytes(CraftRequest{0xFFFF, 1});
     },
     {"Notice: Receita desconhecida"}},
    {"CraftWithoutTool",
     nothing,
     [](DispatchTest& t) {
         // Ana has no axe after setup, so the planks recipe is refused with the tool's name.
         return bytes(CraftRequest{t.recipe("tabua"), 1});
     },
     {"Notice: Precisa de: Machado"}},
    // Accepted, with their replies.
    {"HarvestByHand",
     at_stone,
     [](DispatchTest&) {
         // A bare-handed harvest beside the stone: an Inventory update, then a notice starting
         // with "+".
         return bytes(Interact{InteractTarget::resource_node, 0});
     },
     {"Inventory", "Notice: +*"}},
    {"PickUp",
     with_dropped_item,
     [](DispatchTest& t) {
         // items_changed.back() is the id that with_dropped_item left; Ana has not moved, and the
         // pickup succeeds.
         return bytes(Interact{InteractTarget::ground_item, t.tick_.changes.items_changed.back()});
     },
     {"Inventory", "Notice: +*"}},
    {"Drop", nothing, [](DispatchTest&) { return bytes(DropItem{0}); }, {"Inventory", "Notice: Item largado no chão"}},
    {"Teleport",
     nothing,
     [](DispatchTest&) { return bytes(TeleportHome{}); },
     {"Inventory", "Notice: Teleportado para o seu lote"}},
    {"Place",
     nothing,
     [](DispatchTest& t) {
         // A stone floor at cell 17,17 of Ana's plot; the notice carries a quality value that the
         // '*' leaves open.
         return bytes(PlacePiece{BuildRequest{t.piece_type("piso_pedra"), 17, 17, 0, 0}});
     },
     {"Inventory", "Notice: Construído: Piso de pedra (qualidade *"}},
    {"Dismantle",
     with_floor,
     [](DispatchTest& t) { return bytes(DismantlePiece{t.floor_}); },
     {"Inventory", "Notice: *"}},
    {"Repair",
     with_worn_floor,
     [](DispatchTest& t) { return bytes(RepairPiece{t.floor_}); },
     {"Inventory", "Notice: *"}},
    {"OpenChest", with_chest, [](DispatchTest& t) { return bytes(OpenContainer{t.chest_}); }, {"ChestContents"}},
    {"OpenKiln", with_kiln, [](DispatchTest& t) { return bytes(OpenContainer{t.kiln_}); }, {"MachineStatus"}},
    {"TransferIntoChest",
     with_chest,
     [](DispatchTest& t) {
         // Moving inventory slot 0 into a chest answers with the chest contents first, then the
         // inventory.
         return bytes(ContainerTransfer{t.chest_, ContainerArea::inventory, 0});
     },
     {"ChestContents", "Inventory", "Notice: *"}},
    {"TransferIntoKiln",
     with_kiln,
     [](DispatchTest& t) {
         // A kiln answers without ChestContents; slot_of finds the argila wherever setup put it.
         return bytes(ContainerTransfer{t.kiln_, ContainerArea::inventory, t.slot_of("argila")});
     },
     {"Inventory", "Notice: *"}},
    {"CraftStarts",
     nothing,
     [](DispatchTest& t) {
         // Two units of mortar start a hand job, answered by a CraftStatus and then a notice
         // naming the recipe.
         return bytes(CraftRequest{t.recipe("argamassa"), 2});
     },
     {"CraftStatus", "Notice: Argamassa…"}},
    {"OfflineTraining",
     nothing,
     [](DispatchTest&) {
         // Tag 28 with body byte 1 selects Olaria for offline training, as the expected notice
         // shows.
         return raw({28, 1});
     },
     {"Inventory", "Notice: Treino offline: Olaria (até 8 h enquanto você estiver fora)"}},
};

TEST_P(DispatchCases, AnswersAsTheRuleDecides) {
    GetParam().prepare(*this);
    // A prepare step can send requests of its own; draining the client here keeps their replies
    // out of the comparison.
    received(*client_);
    expect_replies(request(GetParam().message(*this)), GetParam().replies);
}

// The case name becomes the test name, so every name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(EveryRequest, DispatchCases, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

TEST_F(DispatchTest, NothingWithoutAnAccount) {
    // With no account, neither a valid teleport nor a short interact gets a reply, even though the
    // short interact would otherwise draw the invalid notice.
    ana().account.reset();
    EXPECT_TRUE(request(bytes(TeleportHome{})).empty());
    EXPECT_TRUE(request(raw({13, 1})).empty());
}

TEST_F(DispatchTest, TwoPlayerRequestsAreQueuedInOrder) {
    // Social requests get no immediate answer and go into tick_.social_queue in the order they
    // arrive.
    request(bytes(OfferLesson{7}));
    request(bytes(AcceptLesson{}));
    request(bytes(TogglePermission{300}));
    // This short toggle body is dropped, so only three actions are queued; the accept carries
    // argument 0 and the toggle keeps 300.
    request(raw({31, 4}));
    EXPECT_EQ(tick_.social_queue, (std::vector<SocialAction>{{ANA, SocialKind::offer_lesson, 7},
                                                             {ANA, SocialKind::accept_lesson, 0},
                                                             {ANA, SocialKind::toggle_permission, 300}}));
}

TEST_F(DispatchTest, TheTickChangesHoldWhatEachRuleChanged) {
    // A drop records the new ground item in items_changed; picking it up later records it in
    // items_removed.
    request(bytes(DropItem{0}));
    ASSERT_EQ(tick_.changes.items_changed.size(), 1u);
    const std::uint32_t dropped = tick_.changes.items_changed[0];
    EXPECT_TRUE(server_->world.ground_items.contains(dropped));
    // Ana moves onto the item's x and z so that it is within reach.
    ana().pose.x = server_->world.ground_items.at(dropped).position.x;
    ana().pose.z = server_->world.ground_items.at(dropped).position.z;
    clock_->advance(INTERACT_COOLDOWN);
    request(bytes(Interact{InteractTarget::ground_item, dropped}));
    EXPECT_EQ(tick_.changes.items_removed, std::vector<std::uint32_t>{dropped});

    // Each pieces_changed entry pairs the plot id with the piece; this placement is the first
    // entry.
    const std::uint32_t floor = place("piso_pedra", 17, 17);
    ASSERT_EQ(tick_.changes.pieces_changed.size(), 1u);
    EXPECT_EQ(tick_.changes.pieces_changed[0].first, plot_);
    // Wearing the floor down to 10 hp gives the repair work to do, which is recorded as a second
    // entry with the same id and higher hp.
    server_->world.construction.pieces_by_owner.at(*ana().account).back().hp = 10.0f;
    request(bytes(RepairPiece{floor}));
    // Waits out the building cooldown so the dismantle below is not dropped right after the
    // repair.
    clock_->advance(BUILDING_COOLDOWN);
    ASSERT_EQ(tick_.changes.pieces_changed.size(), 2u);
    EXPECT_EQ(tick_.changes.pieces_changed[1].second.id, floor);
    EXPECT_GT(tick_.changes.pieces_changed[1].second.hp, 10.0f);
    request(bytes(DismantlePiece{floor}));
    EXPECT_EQ(tick_.changes.pieces_removed, (std::vector<std::pair<std::uint16_t, std::uint32_t>>{{plot_, floor}}));
}

TEST_F(DispatchTest, AKilnIsTouchedEvenWhenItsTransferIsRefused) {
    kiln_ = place_on_floor("forno_pedra", 21, 23);
    received(*client_);
    // Taking from the output of a fresh kiln is refused with a notice, yet the kiln id still
    // appears in machines_touched.
    expect_replies(request(bytes(ContainerTransfer{kiln_, ContainerArea::output, 0})), {"Notice: *"});
    EXPECT_EQ(tick_.changes.machines_touched, std::vector<std::uint32_t>{kiln_});
}

TEST_F(DispatchTest, OpeningAKilnKeepsItsPanelOpenUntilClosed) {
    kiln_ = place_on_floor("forno_pedra", 21, 23);
    chest_ = place_on_floor("bau_pedra", 17, 23);
    // open_machine follows only the kiln: opening a chest afterwards leaves it set, and only
    // CloseContainer clears it.
    request(bytes(OpenContainer{kiln_}));
    EXPECT_EQ(ana().open_machine, kiln_);
    request(bytes(OpenContainer{chest_}));
    EXPECT_EQ(ana().open_machine, kiln_);
    request(bytes(CloseContainer{}));
    EXPECT_EQ(ana().open_machine, std::nullopt);
}

TEST_F(DispatchTest, ATransferOnAChestOfAnotherSendsNoContents) {
    chest_ = place_on_floor("bau_pedra", 17, 23);
    // Bruno is seated at Ana's position, so distance is not what refuses him, and the stone gives
    // him something to move. His reply carries only the notice, with none of Ana's chest contents.
    FakeClient& bruno = seated_player(BRUNO_CLIENT, BRUNO, "bruno", ana().pose);
    give(BRUNO, "pedra", 5);
    expect_replies(request_from(BRUNO, bruno, bytes(ContainerTransfer{chest_, ContainerArea::inventory, 0})),
                   {"Notice: Só o dono pode abrir este baú"});
}

// Cooldowns on the fake clock: each step waits, then sends.
struct CooldownStep {
    // Milliseconds added to the fake clock before this step is sent; the waits add up across the
    // steps.
    int wait_ms;
    Message message;
    std::vector<std::string> replies;
};

struct CooldownCase {
    const char* name;
    void (*prepare)(DispatchTest&);
    std::vector<CooldownStep> steps;
};

class CooldownCases : public DispatchTest, public ::testing::WithParamInterface<CooldownCase> {};

// Built in a function because the messages are encoded at run time; the table is made once, when
// the suite is instantiated.
std::vector<CooldownCase> cooldown_cases() {
    const Message harvest = bytes(Interact{InteractTarget::resource_node, 0});
    const Message build = bytes(PlacePiece{BuildRequest{9999, 17, 17, 0, 0}});
    const std::string unknown_piece = "Notice: Peça desconhecida";
    const std::string wait_teleport = "Notice: Aguarde alguns segundos para teleportar de novo";
    const std::string teleported = "Notice: Teleportado para o seu lote";
    // Waits are relative. A refused build at 0 ms still starts a cooldown: the same request is
    // dropped silently at 100 ms and answered at 150 ms. A refused dismantle blocks a repair 100
    // ms later. An invalid short interact blocks harvesting until 600 ms. Bare hands wait 1500 ms,
    // while a pickaxe allows 600 ms. A second teleport is refused with a notice until 5000 ms. A
    // failed teleport or a drop starts no cooldown.
    return {
        {"PlaceTwiceWithin150ms",
         nothing,
         {{0, build, {unknown_piece}}, {100, build, {}}, {50, build, {unknown_piece}}}},
        {"RepairRightAfterDismantle",
         nothing,
         {{0, bytes(DismantlePiece{999}), {"Notice: Só o dono pode mexer nesta peça"}},
          {100, bytes(RepairPiece{999}), {}}}},
        {"ShortInteractStartsTheCooldown",
         at_stone,
         {{0, raw({13, 0, 0}), {INVALID}}, {599, harvest, {}}, {1, harvest, {"Inventory", "Notice: *"}}}},
        {"BareHandsWaitLonger",
         at_stone,
         {{0, harvest, {"Inventory", "Notice: *"}}, {1499, harvest, {}}, {1, harvest, {"Inventory", "Notice: *"}}}},
        {"AToolKeepsTheShortCooldown",
         [](DispatchTest& t) {
             // Puts Ana beside the stone with the pickaxe in slot 29.
             at_stone(t);
             t.give_pickaxe();
         },
         {{0, harvest, {"Inventory", "Notice: *"}}, {600, harvest, {"Inventory", "Notice: *"}}}},
        {"TeleportWaitsFiveSeconds",
         nothing,
         {{0, bytes(TeleportHome{}), {"Inventory", teleported}},
          {4999, bytes(TeleportHome{}), {wait_teleport}},
          {1, bytes(TeleportHome{}), {"Inventory", teleported}}}},
        {"AFailedTeleportStartsNoCooldown",
         without_plot,
         {{0, bytes(TeleportHome{}), {"Notice: Você não tem lote carregado"}},
          {0, bytes(TeleportHome{}), {"Notice: Você não tem lote carregado"}}}},
        {"DropHasNone",
         nothing,
         {{0, bytes(DropItem{0}), {"Inventory", "Notice: Item largado no chão"}},
          {0, bytes(DropItem{1}), {"Inventory", "Notice: Item largado no chão"}}}},
    };
}

TEST_P(CooldownCases, DropOrAnswerOnTheClock) {
    GetParam().prepare(*this);
    received(*client_);
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const CooldownStep& step = GetParam().steps[i];
        // Adds the step index to any failure message, so a failure names the step that broke.
        SCOPED_TRACE(i);
        clock_->advance(std::chrono::milliseconds(step.wait_ms));
        expect_replies(request(step.message), step.replies);
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, CooldownCases, ::testing::ValuesIn(cooldown_cases()),
                         [](const ::testing::TestParamInfo<CooldownCase>& info) { return info.param.name; });

TEST_F(DispatchTest, TeleportPutsThePlayerAtItsPlotsCentre) {
    ana().pose = MoveState{0.0f, EYE_HEIGHT, 0.0f, 0.0f};
    request(bytes(TeleportHome{}));
    // Plot corners are indexed by plot id; the teleport lands 20 units from the corner on both x
    // and z.
    const PlotCorner& corner = server_->world.plot_corners[plot_];
    EXPECT_FLOAT_EQ(ana().pose.x, corner.x + 20.0f);
    EXPECT_FLOAT_EQ(ana().pose.z, corner.z + 20.0f);
}

}  // namespace
}  // namespace ilvo::test
