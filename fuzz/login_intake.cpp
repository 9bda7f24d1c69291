// The server's login intake: a running server on the in-memory network and a
// fake clock takes whatever one connection sends before it has logged in.
// The input is a list of steps, each a kind byte and a length byte:
//   kind % 5 == 0: the next `length` bytes go to the server as one message;
//   kind % 5 == 1: a LoginRequest with the harness's key for the name in the
//                  next `length` bytes (the fuzzer cannot make a key);
//   kind % 5 == 2: a proof for the last challenge, signed with that key over
//                  the name in the next `length` bytes (nor can it sign);
//   kind % 5 == 3: a tick, `length` × 100 ms after the last one;
//   kind % 5 == 4: a second connection sends the same as the first from now on.
// After every tick the handshake's bookkeeping must hold together.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/console.h"
#include "fuzz_server.h"
#include "protocol/login.h"
#include "server/server.h"
#include "server/tick/tick.h"

namespace {

using namespace ilvo;

// Slots, logged-in clients and pending logins agree with each other.
void check_bookkeeping(const Server& server) {
    std::vector<std::int64_t> accounts;
    for (const auto& [client, slot] : server.players.logged_in) {
        const PlayerSlot& held = server.players.slots.at(slot);
        if (held.occupant != Occupant::human(client) || !held.account) __builtin_trap();
        if (server.players.pending_logins.contains(client)) __builtin_trap();
        for (const std::int64_t account : accounts) {
            if (account == *held.account) __builtin_trap();
        }
        accounts.push_back(*held.account);
    }
}

struct Harness {
    ConsoleCapture quiet;
    fuzz::FuzzServer running{[](std::string_view) { return Scene{}; }};

    void tick(std::chrono::milliseconds after) {
        running.clock->now_ += after;
        run_tick(*running.server);
        check_bookkeeping(*running.server);
        quiet.clear();
    }
};

Harness& harness() {
    static Harness instance;
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = harness();
    static ClientId next_id = 1;
    const SigningKey key(Ed25519Seed{42});
    std::vector<std::unique_ptr<FakeClient>> clients;
    clients.push_back(std::make_unique<FakeClient>(*h.running.network, next_id++, "fuzz"));
    (void)clients.back()->update(Duration{});
    std::optional<LoginChallengeBytes> challenge;

    const auto send = [&](const Message& message) {
        for (const std::unique_ptr<FakeClient>& client : clients) {
            client->send(NetChannel::Reliable, message);
            client->send_packets();
        }
    };
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t kind = data[at] % 5;
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const Bytes body(data + at + 2, kind <= 2 ? length : 0);
        const std::string name(body.begin(), body.end());
        at += 2 + body.size();
        if (kind == 0) send(Message(body.begin(), body.end()));
        if (kind == 1) send(encode_login_request(name, key.public_key()));
        if (kind == 2 && challenge) send(encode_login_proof(key, *challenge, name));
        if (kind == 3) {
            h.tick(std::chrono::milliseconds(100) * length);
            for (const std::unique_ptr<FakeClient>& client : clients) {
                (void)client->update(Duration{});
                while (std::optional<Message> reply = client->receive(NetChannel::Reliable)) {
                    if (std::optional<LoginChallengeBytes> read = decode_login_challenge(*reply)) challenge = read;
                }
            }
        }
        if (kind == 4 && clients.size() < 2) {
            clients.push_back(std::make_unique<FakeClient>(*h.running.network, next_id++, "fuzz"));
            (void)clients.back()->update(Duration{});
        }
    }
    // Everybody leaves; nothing of this input stays behind but the accounts.
    for (const std::unique_ptr<FakeClient>& client : clients) client->disconnect();
    h.tick(std::chrono::milliseconds(0));
    clients.clear();
    if (!h.running.server->players.pending_logins.empty() || !h.running.server->players.logged_in.empty())
        __builtin_trap();
    return 0;
}
