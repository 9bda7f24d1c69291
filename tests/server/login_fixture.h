#pragma once
// The server on the fake clock and the in-memory network, with clients that
// log in: real client sessions (TestSession) for the well-behaved ones, and
// raw clients that send whatever bytes a test gives them for the forged ones.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/session_driver.h"
#include "protocol/login.h"
#include "server/server.h"
#include "server_fixture.h"

namespace ilvo::test {

class LoginTest : public ServerTest {
public:
    // One server tick, one tick duration after the last.
    void tick() {
        clock_->advance(TICK_DURATION);
        run_tick(*server_);
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) tick();
    }

    // A client session that has connected and sent its LoginRequest.
    std::unique_ptr<TestSession> session(ClientId id, const std::string& name, const SigningKey& key) {
        auto session = std::make_unique<TestSession>(std::make_unique<FakeClient>(network(), id, name), name, key);
        EXPECT_TRUE(session->frame().ok());
        return session;
    }

    // Frames and ticks until the session is in the game or refused.
    bool settle(TestSession& session, int max_frames = 20) {
        return session.run_until(
            [&] {
                return session.state().phase == SessionPhase::InGame || session.state().phase == SessionPhase::Refused;
            },
            max_frames, [&] { tick(); });
    }

    // A connected client of the in-memory layer that sends raw bytes.
    FakeClient& raw_client(ClientId id, std::optional<NetAddress> address = std::nullopt) {
        clients_.push_back(std::make_unique<FakeClient>(network(), id, "raw", address));
        FakeClient& client = *clients_.back();
        EXPECT_TRUE(client.update(Duration{}).ok());
        EXPECT_TRUE(client.is_connected());
        return client;
    }

    static void send(FakeClient& client, const Message& message) {
        client.send(NetChannel::Reliable, message);
        client.send_packets();
    }

    // Every reliable message the client has been sent since the last call.
    static std::vector<Message> take(FakeClient& client) {
        std::vector<Message> messages;
        EXPECT_TRUE(client.update(Duration{}).ok());
        while (std::optional<Message> message = client.receive(NetChannel::Reliable)) messages.push_back(*message);
        return messages;
    }

    // Sends the request and returns the challenge the next tick brings.
    std::optional<LoginChallengeBytes> request(FakeClient& client, const std::string& name,
                                               const Ed25519PublicKey& key) {
        send(client, encode_login_request(name, key));
        tick();
        for (const Message& message : take(client)) {
            if (std::optional<LoginChallengeBytes> challenge = decode_login_challenge(message)) return challenge;
        }
        return std::nullopt;
    }

    // The whole handshake of a well-behaved client over raw messages; the
    // proof is answered on the tick after the call.
    void send_login(FakeClient& client, const std::string& name, const SigningKey& key) {
        const std::optional<LoginChallengeBytes> challenge = request(client, name, key.public_key());
        ASSERT_TRUE(challenge.has_value()) << name;
        send(client, encode_login_proof(key, *challenge, name));
    }
};

// The lines of the server alone, without those of the client sessions.
inline std::vector<std::string> server_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.starts_with("[server] ")) found.push_back(line);
    }
    return found;
}

// The tag bytes of the messages, in order.
inline std::vector<int> tags_of(const std::vector<Message>& messages) {
    std::vector<int> tags;
    for (const Message& message : messages) tags.push_back(message.empty() ? -1 : message[0]);
    return tags;
}

// The texts of the LoginRefused messages among them.
inline std::vector<std::string> refusals_in(const std::vector<Message>& messages) {
    std::vector<std::string> texts;
    for (const Message& message : messages) {
        if (!message.empty() && message[0] == tag_byte(ServerMsg::LoginRefused)) {
            texts.push_back(decode_login_refused(message));
        }
    }
    return texts;
}

}  // namespace ilvo::test
