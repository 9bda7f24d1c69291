// The game reads what the layer hands it with the protocol decoders, and
// sends what the protocol encoders build: both sets of headers together.
#include <gtest/gtest.h>

#include "net/fake_network.h"
#include "protocol/fields.h"
#include "protocol/server_messages.h"

namespace ilvo {
namespace {

TEST(GameMessages, AnEncodedMessageCrossesTheLayerAndDecodes) {
    FakeServer server(1);
    FakeClient client(server, 3, "ana");
    ASSERT_TRUE(client.update(Duration{}));

    server.send(3, NetChannel::Reliable, encode_notice("Olá"));
    server.send_packets();
    const std::optional<Message> received = client.receive(NetChannel::Reliable);
    ASSERT_TRUE(received);
    EXPECT_EQ(decode_tagged<Notice>(*received), Notice{"Olá"});
}

}  // namespace
}  // namespace ilvo
