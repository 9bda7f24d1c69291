/*
 * Builds and queries a client session. connect_client opens the connection with a random id and
 * wraps it in a ClientState, whose local clock starts at construction. The helpers read the
 * session's name table, its own slot and the plot owners, and the disconnect call goes straight to
 * the connection.
 */
#include "session/client_state.h"

#include <sodium.h>

#include <cstring>

#include "net/enet_client.h"

namespace ilvo {
namespace {

constexpr NetAddress ANY_LOCAL_ADDRESS{{0, 0, 0, 0}, 0};

ClientId random_client_id() {
    ClientId id = 0;
    // Every byte of the id comes from libsodium's random generator; the zero start is overwritten.
    randombytes_buf(&id, sizeof id);
    return id;
}

}  // namespace

ClientState::ClientState(std::unique_ptr<ClientConnection> connection_, std::string name_, const SigningKey& key_,
                         SessionClock clock_)
    : connection(std::move(connection_)),
      clock(std::move(clock_)),
      start(clock()),
      name(std::move(name_)),
      key(key_),
      inventory(PLAYER_INVENTORY_SLOTS),
      plot_origins(compute_plot_corners()) {
    // Snapshot counting begins at the same instant that local_seconds counts from.
    snapshot_window.start = start;
}

Result<ClientState> connect_client(const NetAddress& server, std::string_view name, const SigningKey& key) {
    Result<std::unique_ptr<EnetClient>> connection =
        EnetClient::connect(ANY_LOCAL_ADDRESS, server, random_client_id(), name);
    if (!connection) return std::move(connection).take_error();
    return ClientState(std::move(*connection), std::string(name), key, steady_session_clock());
}

void disconnect_client(ClientState& state) { state.connection->disconnect(); }

double local_seconds(const ClientState& state) { return seconds_between(state.start, state.clock()); }

std::optional<std::string> player_name(const ClientState& state, std::uint16_t slot) {
    const auto found = state.player_infos.find(slot);
    if (found == state.player_infos.end()) return std::nullopt;
    return found->second.name;
}

std::optional<std::uint16_t> own_plot_slot(const ClientState& state) {
    if (!state.own.slot) return std::nullopt;
    // A linear search over the owners; since the map is ordered, the lowest plot held by the own
    // slot is returned.
    for (const auto& [plot, owner] : state.plot_owners) {
        if (owner == *state.own.slot) return plot;
    }
    return std::nullopt;
}

}  // namespace ilvo
