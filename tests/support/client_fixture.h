#pragma once
// A client session in the game over the in-memory network, for the key
// actions, the targeting and the heads-up display: the state can be filled
// by hand, and what the session sent is read back as the server reads it.
//
//   TEST_F(MyTest, ...) {
//       state().pieces = one_type_per_kind();
//       ... handle_input_actions(ui, press({KEY_H}), state()) ...
//       EXPECT_THAT(sent(), ElementsAre(ClientRequest{TeleportHome{}}));
//   }

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "net/fake_network.h"
#include "protocol/client_messages.h"
#include "session/client_state.h"
#include "session_driver.h"
#include "ui/input_snapshot.h"

namespace ilvo::test {

inline constexpr std::uint16_t OWN_SLOT = 3;

// A snapshot with exactly these keys and mouse buttons held.
inline InputSnapshot held(std::initializer_list<int> keys, std::initializer_list<int> buttons = {}) {
    InputSnapshot input;
    for (const int key : keys) input.keys_held.set(static_cast<std::size_t>(key));
    for (const int button : buttons) input.buttons_held.set(static_cast<std::size_t>(button));
    return input;
}

// The session and its server, usable beside any other fixture.
class InGameClient {
public:
    static constexpr ClientId CLIENT = 1;

    // Logged in as OWN_SLOT, with the login request already taken off the wire.
    InGameClient() {
        EXPECT_TRUE(session.frame());
        EXPECT_TRUE(server.receive(CLIENT, NetChannel::Reliable)) << "the login request";
        state().phase = SessionPhase::InGame;
        state().own.slot = OWN_SLOT;
    }

    ClientState& state() { return session.state(); }

    // The requests sent since the last call, as the server decodes them.
    std::vector<ClientRequest> sent() {
        state().connection->send_packets();
        std::vector<ClientRequest> requests;
        while (const std::optional<Message> message = server.receive(CLIENT, NetChannel::Reliable)) {
            requests.push_back(decode_client_request(*message));
        }
        return requests;
    }

    FakeServer server{4};
    TestSession session{std::make_unique<FakeClient>(server, CLIENT, "ana"), "ana", key_of(1)};
};

class ClientFixture : public ::testing::Test, protected InGameClient {};

}  // namespace ilvo::test
