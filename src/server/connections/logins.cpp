/*
 * Steps each pending login once per tick. take_connection_events opens a pending entry on connect
 * and hands disconnects to client_left. advance_pending_logins then empties each pending client's
 * channels, enforces refusal deadlines and the login timeout, and acts on the first message
 * fitting its stage: a request is checked and challenged, and a proof is verified and passed to
 * accept_login. refuse_login sends the text and schedules a delayed disconnect, which later ticks
 * carry out.
 */
#include "server/connections/logins.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "common/console.h"
#include "protocol/player_name.h"
#include "server/connections/join.h"
#include "server/connections/leave.h"
#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {
namespace {

// Any logged-in player's name, compared in the full Unicode lower case.
bool name_logged_in(const Players& players, std::string_view name) {
    // With this, "Bob" and "bob" collide.
    const std::string lower = lower_case_name(name);
    for (const auto& [client, slot] : players.logged_in) {
        if (lower_case_name(players.names[slot]) == lower) return true;
    }
    return false;
}

// The request's checks in order; the first that fails refuses. On success
// the client is challenged.
void handle_login_request(Server& server, ClientId client, PendingLogin& entry, Bytes message) {
    Result<LoginRequest> request = decode_login_request(message);
    if (!request) return refuse_login(server, client, request.error());
    if (!validate_player_name(request->name)) return refuse_login(server, client, NAME_INVALID);
    // Only logged-in names are checked here. Two pending logins with one name are caught again by
    // accept_login's fresh read.
    if (name_logged_in(server.players, request->name)) return refuse_login(server, client, ALREADY_CONNECTED);
    if (!is_valid_public_key(request->public_key)) return refuse_login(server, client, IDENTITY_KEY_INVALID);
    Result<std::optional<AccountRecord>> account = find_account(server.world.db, request->name);
    if (!account) return refuse_login(server, client, database_error_text(account.error()));
    // A missing account passes; it is created only at accept.
    if (*account && (*account)->public_key != request->public_key) {
        return refuse_login(server, client, NAME_OWNED_BY_OTHER_KEY);
    }

    // The challenge is drawn fresh for each request and kept in the entry for the proof.
    server.deps.random_bytes(entry.challenge);
    server.connections->send(client, NetChannel::Reliable, encode_login_challenge(entry.challenge));
    entry.stage = LoginStage::challenged;
    entry.name = std::move(request->name);
    entry.public_key = request->public_key;
}

void handle_login_proof(Server& server, Tick& tick, ClientId client, const PendingLogin& entry, Bytes message) {
    // The proof is checked against the name, key and challenge stored at the request stage, not
    // against anything in this message.
    const LoginRequest request{entry.name, entry.public_key};
    if (Status verified = verify_login_proof(message, request, entry.challenge); !verified) {
        return refuse_login(server, client, verified.error());
    }
    accept_login(server, tick, client, VerifiedLogin{entry.name, entry.public_key});
}

bool fits_stage(const Message& message, LoginStage stage) {
    // Empty messages never fit. A proof arriving before the challenge fails the tag test and is
    // skipped.
    if (message.empty()) return false;
    const ClientMsg wanted = stage == LoginStage::awaiting_request ? ClientMsg::LoginRequest : ClientMsg::LoginProof;
    return message[0] == tag_byte(wanted);
}

std::vector<Message> receive_all(ServerConnections& connections, ClientId client, NetChannel channel) {
    std::vector<Message> messages;
    while (std::optional<Message> message = connections.receive(client, channel)) {
        messages.push_back(std::move(*message));
    }
    return messages;
}

void advance_login(Server& server, Tick& tick, ClientId client) {
    // Both channels are drained even when the entry returns early below, so nothing piles up.
    const std::vector<Message> messages = receive_all(*server.connections, client, NetChannel::Reliable);
    // Movement input means nothing before the login.
    receive_all(*server.connections, client, NetChannel::Unreliable);

    // at() holds because the ids come from pending_logins, and earlier clients' steps do not erase
    // this one.
    PendingLogin& entry = server.players.pending_logins.at(client);
    const Instant now = server.deps.clock->now();
    // Once refused, a client's messages are ignored until its deadline, and then it is
    // disconnected.
    if (entry.disconnect_at) {
        if (now >= *entry.disconnect_at) {
            server.connections->disconnect(client);
            server.players.pending_logins.erase(client);
        }
        return;
    }
    // The refusal sets disconnect_at, so later ticks take the branch above.
    if (now - entry.connected_at > LOGIN_TIMEOUT) return refuse_login(server, client, LOGIN_TIMED_OUT);

    for (const Message& message : messages) {
        if (!fits_stage(message, entry.stage)) continue;
        if (entry.stage == LoginStage::awaiting_request) {
            handle_login_request(server, client, entry, message);
        } else {
            handle_login_proof(server, tick, client, entry, message);
        }
        // The rest of this tick's messages are dropped.
        return;
    }
}

}  // namespace

std::string database_error_text(std::string_view error) { return fmt::format("Erro no banco de dados: {}", error); }

void take_connection_events(Server& server, Tick& tick) {
    while (std::optional<ServerEvent> event = server.connections->next_event()) {
        if (const auto* connected = std::get_if<ClientConnected>(&*event)) {
            // The layer reports a client id only while no other live
            // connection holds it; an entry already under the id can only
            // be this connection's own, and is never started again.
            if (server.players.logged_in.contains(connected->client_id)) continue;
            PendingLogin entry;
            entry.connected_at = server.deps.clock->now();
            // try_emplace leaves an existing entry as it was.
            server.players.pending_logins.try_emplace(connected->client_id, std::move(entry));
        } else {
            const auto& disconnected = std::get<ClientDisconnected>(*event);
            client_left(server, tick, disconnected.client_id, disconnected.reason);
        }
    }
}

void advance_pending_logins(Server& server, Tick& tick) {
    // The ids are copied first because advance_login and accept_login erase pending entries, which
    // would break a loop over the map itself.
    std::vector<ClientId> clients;
    clients.reserve(server.players.pending_logins.size());
    for (const auto& [client, entry] : server.players.pending_logins) clients.push_back(client);
    for (const ClientId client : clients) advance_login(server, tick, client);
}

void refuse_login(Server& server, ClientId client, std::string_view text) {
    server.connections->send(client, NetChannel::Reliable, encode_login_refused(text));
    // operator[] makes an entry if none exists. Its empty connected_at is then set to now.
    PendingLogin& entry = server.players.pending_logins[client];
    const Instant now = server.deps.clock->now();
    if (entry.connected_at == Instant{}) entry.connected_at = now;
    entry.disconnect_at = now + REFUSAL_DISCONNECT_DELAY;
    console_out(fmt::format("[server] login refused for {}: {}", client_address_text(server, client), text));
}

std::string client_address_text(const Server& server, ClientId client) {
    const std::optional<NetAddress> address = server.connections->client_address(client);
    // An unknown address prints as "None", a known one as "Some(address)".
    return address ? fmt::format("Some({})", to_string(*address)) : std::string("None");
}

}  // namespace ilvo
