#pragma once
// The server's side of the login handshake: every connected client that has
// not logged in yet has one PendingLogin, kept under its own connection's
// id. A client names itself with its public key, gets a random challenge,
// and proves the key by signing it; a verified proof goes on to
// accept_login (server/connections/join.h).

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/accounts.h"
#include "net/net_settings.h"
#include "protocol/ed25519.h"
#include "protocol/login.h"
#include "server/tick/server_clock.h"

namespace ilvo {

struct Server;
struct Tick;

// From the connection, whether challenged or not.
constexpr std::chrono::seconds LOGIN_TIMEOUT{20};
// A refused client keeps its connection this long, so the refusal arrives.
constexpr std::chrono::milliseconds REFUSAL_DISCONNECT_DELAY{500};

inline constexpr std::string_view LOGIN_TIMED_OUT = "Tempo de login esgotado";
inline constexpr std::string_view NAME_INVALID = "Nome inválido: use 3 a 16 letras, números, _ ou -";
inline constexpr std::string_view ALREADY_CONNECTED = "Esse personagem já está conectado";
inline constexpr std::string_view NAME_OWNED_BY_OTHER_KEY =
    "Esse nome pertence a outra conta (outra chave de identidade)";
inline constexpr std::string_view SERVER_FULL = "Servidor cheio: nenhum lote livre";

// Whether the name had an account is not kept: the account is read again
// when the proof is accepted.
enum class LoginStage : std::uint8_t { awaiting_request, challenged };

struct PendingLogin {
    LoginStage stage = LoginStage::awaiting_request;
    std::string name;  // as the client sent it, decoded leniently
    Ed25519PublicKey public_key{};
    LoginChallengeBytes challenge{};
    Instant connected_at{};
    // Set by a refusal: the client's messages are no longer read, and it is
    // disconnected once this has passed.
    std::optional<Instant> disconnect_at;
};

// Keyed by the connection's own client id: an entry is only ever made,
// changed or removed for the connection it belongs to. Ordered, so that the
// handshakes of one tick advance in a fixed order.
using PendingLogins = std::map<ClientId, PendingLogin>;

// Connections and disconnections reported since the last tick, in order: a
// new connection starts its handshake, a departure ends a handshake or a
// game. How many handshakes one address, and all together, may have under
// way is the connection layer's to keep: it holds back the connections over
// it until the logins before them are trusted (accept_login tells it).
void take_connection_events(Server& server, Tick& tick);

// Advances every handshake under way by this tick's messages: time-outs,
// refusals that have had their delay, requests and proofs.
void advance_pending_logins(Server& server, Tick& tick);

// Sends LoginRefused with `text`, prints the refusal line and disconnects
// the client REFUSAL_DISCONNECT_DELAY from now.
void refuse_login(Server& server, ClientId client, std::string_view text);

// "Erro no banco de dados: {}": a lookup of the account failed.
std::string database_error_text(std::string_view error);

// "Some(1.2.3.4:5)" or "None": the client's address as the console lines
// write it.
std::string client_address_text(const Server& server, ClientId client);

}  // namespace ilvo
