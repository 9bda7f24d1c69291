/*
 * Checks the request senders a client session uses. Each sender, given the session's ClientState,
 * must queue exactly one message on the reliable channel, and that message must match the bytes
 * the table lists. Of the senders shown, only send_close_container also changes local state. The
 * fixture runs one session frame against a fake server and then reads the login request off, so
 * every test starts with an empty reliable queue.
 */
#include "session/requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../support/session_driver.h"
#include "net/fake_network.h"

namespace ilvo {
namespace {

using test::TestSession;

constexpr ClientId ANA = 1;

class Requests : public ::testing::Test {
protected:
    void SetUp() override {
        // The first frame brings the connection up and sends the login; reading it here keeps it
        // out of each test's comparisons.
        ASSERT_TRUE(session.frame());
        ASSERT_TRUE(server.receive(ANA, NetChannel::Reliable)) << "the login request";
    }
    ClientState& state() { return session.state(); }

    FakeServer server{4};
    TestSession session{std::make_unique<FakeClient>(server, ANA, "ana"), "ana", test::key_of(1)};
};

TEST_F(Requests, EachRequestIsOneTaggedMessageOnTheReliableChannel) {
    const struct {
        const char* name;
        std::function<void(ClientState&)> send;
        // The whole expected message: a tag byte, then the arguments, with multi-byte values low
        // byte first. For example, 999 in the CraftRequest case appears as 0xE7, 0x03, and an
        // absent skill is sent as 255.
        Message bytes;
    } cases[] = {
        {"Interact with a ground item",
         [](ClientState& s) { send_interact(s, InteractTarget::ground_item, 0x01020304); },
         {13, 1, 4, 3, 2, 1}},
        {"Interact with a resource node",
         [](ClientState& s) { send_interact(s, InteractTarget::resource_node, 17); },
         {13, 0, 17, 0, 0, 0}},
        {"DropItem", [](ClientState& s) { send_drop_stack(s, 7); }, {14, 7}},
        {"TeleportHome", [](ClientState& s) { send_request(s, TeleportHome{}); }, {15}},
        {"PlacePiece",
         [](ClientState& s) {
             // 0x0102 is expected as 2, 1, followed by the remaining fields in argument order.
             send_place_piece(s, BuildRequest{0x0102, 3, 4, 2, 1});
         },
         {17, 2, 1, 3, 4, 2, 1}},
        {"DismantlePiece", [](ClientState& s) { send_dismantle_piece(s, 0x0A0B0C0D); }, {18, 0x0D, 0x0C, 0x0B, 0x0A}},
        {"RepairPiece", [](ClientState& s) { send_repair_piece(s, 5); }, {19, 5, 0, 0, 0}},
        {"OpenContainer", [](ClientState& s) { send_open_container(s, 6); }, {20, 6, 0, 0, 0}},
        {"ContainerTransfer from a kiln's output",
         [](ClientState& s) { send_move_stack(s, 9, ContainerArea::output, 4); },
         {21, 9, 0, 0, 0, 2, 4}},
        {"CraftRequest", [](ClientState& s) { send_work(s, 3, 999); }, {27, 3, 0, 0xE7, 0x03}},
        {"CraftRequest that stops the work", [](ClientState& s) { send_work(s, 0, 0); }, {27, 0, 0, 0, 0}},
        {"SetOfflineTraining", [](ClientState& s) { send_train_skill(s, SkillId::olaria); }, {28, 1}},
        {"SetOfflineTraining off", [](ClientState& s) { send_train_skill(s, std::nullopt); }, {28, 255}},
        {"OfferLesson", [](ClientState& s) { send_offer_lesson(s, 0x0105); }, {29, 5, 1}},
        {"AcceptLesson", [](ClientState& s) { send_request(s, AcceptLesson{}); }, {30}},
        {"TogglePermission", [](ClientState& s) { send_toggle_permission(s, 7); }, {31, 7, 0}},
        {"CloseContainer", [](ClientState& s) { send_close_container(s); }, {32}},
    };
    // Each case flushes the connection before reading. The two empty reads after the match show
    // that the sender wrote nothing else on either channel.
    for (const auto& c : cases) {
        c.send(state());
        state().connection->send_packets();
        EXPECT_EQ(server.receive(ANA, NetChannel::Reliable), c.bytes) << c.name;
        EXPECT_FALSE(server.receive(ANA, NetChannel::Reliable)) << c.name;
        EXPECT_FALSE(server.receive(ANA, NetChannel::Unreliable)) << c.name;
    }
}

TEST_F(Requests, ClosingAContainerClearsTheKilnViewAtOnce) {
    // Both views are set so the test can tell that closing clears only the machine view.
    state().machine_view = MachineView{9, {}, {}, "Parado", Duration{}, std::nullopt};
    state().chest_view = ChestView{4, {}};
    send_close_container(state());
    EXPECT_FALSE(state().machine_view);
    EXPECT_TRUE(state().chest_view) << "only the kiln view";
}

TEST_F(Requests, OtherSendersLeaveTheStateAlone) {
    state().machine_view = MachineView{9, {}, {}, "Parado", Duration{}, std::nullopt};
    // These senders name the same container id 9 as the open machine view, yet they must leave it
    // in place; only closing drops it.
    send_open_container(state(), 9);
    send_move_stack(state(), 9, ContainerArea::store, 0);
    EXPECT_TRUE(state().machine_view);
}

}  // namespace
}  // namespace ilvo
