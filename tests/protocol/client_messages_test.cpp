/*
 * Checks decode_client_request against the byte layout of every client request, and its handling
 * of short, unknown and out-of-range input. Each layout case encodes a request with encode_tagged,
 * compares the result with the expected bytes and decodes it back, which holds encoder and decoder
 * to one layout. The reading cases fix which short messages become InvalidRequest for their tag,
 * which are dropped as IgnoredMessage, and which fall back to a default value. Multi-byte fields
 * are little-endian throughout.
 */
#include "protocol/client_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/fields.h"

namespace ilvo {
namespace {

// One request: the bytes encode_tagged produced, the bytes they must equal, and the request they
// must decode to.
struct Layout {
    const char* what;
    Message encoded;
    Message expected;
    ClientRequest request;
};

TEST(ClientMessages, EveryRequestHasItsLayoutAndReadsBack) {
    // Interact is tag 13, a target byte (1 for a ground item, 0 for a resource node) and a 32-bit
    // id. PlacePiece is a 16-bit type and four bytes. ContainerTransfer is a 32-bit piece, an area
    // byte and a slot byte. CraftRequest and OfferLesson use 16-bit fields.
    const Layout cases[] = {
        {"Interact with a ground item",
         encode_tagged(Interact{InteractTarget::ground_item, 0x01020304}),
         {13, 1, 0x04, 0x03, 0x02, 0x01},
         Interact{InteractTarget::ground_item, 0x01020304}},
        {"Interact with a resource node",
         encode_tagged(Interact{InteractTarget::resource_node, 77}),
         {13, 0, 77, 0, 0, 0},
         Interact{InteractTarget::resource_node, 77}},
        {"DropItem", encode_tagged(DropItem{29}), {14, 29}, DropItem{29}},
        {"TeleportHome is the tag alone", encode_tagged(TeleportHome{}), {15}, TeleportHome{}},
        {"PlacePiece",
         encode_tagged(PlacePiece{0x0102, 3, 4, 5, 6}),
         {17, 0x02, 0x01, 3, 4, 5, 6},
         PlacePiece{0x0102, 3, 4, 5, 6}},
        {"DismantlePiece",
         encode_tagged(DismantlePiece{0xA0B0C0D0}),
         {18, 0xD0, 0xC0, 0xB0, 0xA0},
         DismantlePiece{0xA0B0C0D0}},
        {"RepairPiece", encode_tagged(RepairPiece{5}), {19, 5, 0, 0, 0}, RepairPiece{5}},
        {"OpenContainer", encode_tagged(OpenContainer{300}), {20, 0x2C, 0x01, 0, 0}, OpenContainer{300}},
        {"ContainerTransfer",
         encode_tagged(ContainerTransfer{9, ContainerArea::output, 17}),
         {21, 9, 0, 0, 0, 2, 17},
         ContainerTransfer{9, ContainerArea::output, 17}},
        {"CraftRequest", encode_tagged(CraftRequest{3, 999}), {27, 3, 0, 0xE7, 0x03}, CraftRequest{3, 999}},
        {"CraftRequest that stops the job", encode_tagged(CraftRequest{0, 0}), {27, 0, 0, 0, 0}, CraftRequest{0, 0}},
        {"SetOfflineTraining of a skill",
         encode_tagged(SetOfflineTraining{SkillId::alvenaria}),
         {28, 2},
         SetOfflineTraining{SkillId::alvenaria}},
        {"SetOfflineTraining off",
         encode_tagged(SetOfflineTraining{std::nullopt}),
         {28, 255},
         SetOfflineTraining{std::nullopt}},
        {"OfferLesson", encode_tagged(OfferLesson{511}), {29, 0xFF, 0x01}, OfferLesson{511}},
        {"AcceptLesson is the tag alone", encode_tagged(AcceptLesson{}), {30}, AcceptLesson{}},
        {"TogglePermission", encode_tagged(TogglePermission{4}), {31, 4, 0}, TogglePermission{4}},
        {"CloseContainer is the tag alone", encode_tagged(CloseContainer{}), {32}, CloseContainer{}},
    };
    // Both directions are checked in one loop, so a layout change must be made in the encoder, the
    // decoder and the expected bytes together.
    for (const Layout& c : cases) {
        EXPECT_EQ(c.encoded, c.expected) << c.what;
        EXPECT_EQ(decode_client_request(c.encoded), c.request) << c.what;
    }
}

struct Reading {
    const char* what;
    Message bytes;
    ClientRequest request;
};

TEST(ClientMessages, ShortAndUnknownMessagesAreAnsweredOrDropped) {
    // Most known requests that are too short answer InvalidRequest with their own tag.
    // OpenContainer instead reads a missing id as 0. SetOfflineTraining treats a missing or
    // unknown skill byte as training off. A short OfferLesson or TogglePermission is dropped
    // without an answer.
    const Reading cases[] = {
        {"Interact of 3 bytes", {13, 1, 5}, InvalidRequest{ClientMsg::Interact}},
        {"Interact with the kind only", {13, 1}, InvalidRequest{ClientMsg::Interact}},
        {"Interact with kind 2", {13, 2, 1, 0, 0, 0}, InvalidRequest{ClientMsg::Interact}},
        {"Interact with kind 255", {13, 255, 1, 0, 0, 0}, InvalidRequest{ClientMsg::Interact}},
        {"DropItem of the tag alone", {14}, InvalidRequest{ClientMsg::DropItem}},
        {"PlacePiece without its rot byte", {17, 1, 0, 2, 3, 0}, InvalidRequest{ClientMsg::PlacePiece}},
        {"PlacePiece with half a type", {17, 1}, InvalidRequest{ClientMsg::PlacePiece}},
        {"DismantlePiece of 4 bytes", {18, 1, 2, 3}, InvalidRequest{ClientMsg::DismantlePiece}},
        {"RepairPiece of 4 bytes", {19, 1, 2, 3}, InvalidRequest{ClientMsg::RepairPiece}},
        {"ContainerTransfer of 6 bytes", {21, 1, 0, 0, 0, 0}, InvalidRequest{ClientMsg::ContainerTransfer}},
        {"CraftRequest of 4 bytes", {27, 1, 0, 5}, InvalidRequest{ClientMsg::CraftRequest}},
        {"OpenContainer of 3 bytes reads as piece 0", {20, 7, 7}, OpenContainer{0}},
        {"OpenContainer of the tag alone reads as piece 0", {20}, OpenContainer{0}},
        {"SetOfflineTraining of the tag alone switches training off", {28}, SetOfflineTraining{std::nullopt}},
        {"SetOfflineTraining of 4 switches training off", {28, 4}, SetOfflineTraining{std::nullopt}},
        {"SetOfflineTraining of 3 chooses skill 3", {28, 3}, SetOfflineTraining{SkillId::carpintaria}},
        {"SetOfflineTraining of 0 chooses skill 0", {28, 0}, SetOfflineTraining{SkillId::coleta}},
        {"OfferLesson of 2 bytes is dropped", {29, 1}, IgnoredMessage{}},
        {"TogglePermission of the tag alone is dropped", {31}, IgnoredMessage{}},
        {"TeleportHome with extra bytes", {15, 1, 2, 3}, TeleportHome{}},
        {"AcceptLesson with extra bytes", {30, 9}, AcceptLesson{}},
        {"bytes after the last field are ignored", {14, 3, 99, 98}, DropItem{3}},
        {"LoginRequest after login", {4, 3, 'a', 'b', 'c'}, IgnoredMessage{}},
        {"LoginProof after login", {6, 0, 0}, IgnoredMessage{}},
        {"a server tag inside the request range", {16, 0, 0, 0, 0}, IgnoredMessage{}},
        {"server tag 22", {22}, IgnoredMessage{}},
        {"server tag 26", {26, 1, 2, 3, 4}, IgnoredMessage{}},
        {"tag 12 below the range", {12, 1}, IgnoredMessage{}},
        {"tag 33 above the range", {33, 1}, IgnoredMessage{}},
        {"tag 0", {0}, IgnoredMessage{}},
        {"tag 255", {255, 1, 2}, IgnoredMessage{}},
        {"an empty message", {}, IgnoredMessage{}},
    };
    // Bytes after the last field are ignored. The login tags 4 and 6, server tags inside the
    // request range, tags outside it and an empty message all give IgnoredMessage.
    for (const Reading& c : cases) {
        EXPECT_EQ(decode_client_request(c.bytes), c.request) << c.what;
    }
}

// The decoder range-checks none of these fields: piece type 65535, recipe 60000 and area 200 all
// come back exactly as sent.
TEST(ClientMessages, OutOfRangeValuesArePassedOnUnchanged) {
    // The world rules refuse these with their own texts.
    EXPECT_EQ(decode_client_request(encode_tagged(PlacePiece{65535, 255, 255, 9, 7})),
              ClientRequest(PlacePiece{65535, 255, 255, 9, 7}));
    EXPECT_EQ(decode_client_request(encode_tagged(CraftRequest{60000, 5000})),
              ClientRequest(CraftRequest{60000, 5000}));
    EXPECT_EQ(decode_client_request(encode_tagged(ContainerTransfer{1, ContainerArea{200}, 250})),
              ClientRequest(ContainerTransfer{1, ContainerArea{200}, 250}));
}

// No tag is both a client and a server tag. Among the sampled tags, 4, 6 and 13 to 32 are client
// tags, except 16, 22 and 26, which are server tags. 1, 3, 5, 7, 12, 33 and 36 are also server
// tags, and 0, 37 and 255 are neither.
TEST(Tags, ClientAndServerTagsAreDisjoint) {
    struct Case {
        int tag;
        bool client;
        bool server;
    };
    const Case cases[] = {
        {0, false, false},   {1, false, true},  {3, false, true},  {4, true, false},  {5, false, true},
        {6, true, false},    {7, false, true},  {12, false, true}, {13, true, false}, {15, true, false},
        {16, false, true},   {17, true, false}, {21, true, false}, {22, false, true}, {26, false, true},
        {27, true, false},   {32, true, false}, {33, false, true}, {36, false, true}, {37, false, false},
        {255, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_client_tag(static_cast<std::uint8_t>(c.tag)), c.client) << c.tag;
        EXPECT_EQ(is_server_tag(static_cast<std::uint8_t>(c.tag)), c.server) << c.tag;
    }
}

TEST(ClientMessages, TheInvalidAnswerText) {
    EXPECT_EQ(REQUEST_INVALID, "Pedido inválido");
    // The text is 16 bytes for 15 characters, because á takes two bytes in UTF-8.
    EXPECT_EQ(REQUEST_INVALID.size(), 16u);
}

}  // namespace
}  // namespace ilvo
