#pragma once
// Which connections that have said a good hello become clients, and when.
// A client the game does not trust yet (it is still proving who it is)
// holds a client slot without having proven anything, so one address may
// have only a few of them at once, and all of them together only a share of
// the slots that trusted clients leave free. A hello over either waits its
// turn instead of being refused: an honest burst from one address (a class
// behind one router, a load test) gets in as the clients before it are
// trusted. When the share is full, a hello from an address that holds none,
// or two fewer than the address holding the most, takes the place of that
// address's oldest untrusted client, so a few addresses cannot keep the
// others out. Where every address holds just one, taking a place swaps two
// addresses, and the next hello of the one that lost it would take it back
// long before either login could end; so such a place is taken only from a
// client that has had LOGIN_GRACE since it got in, the oldest that has. No
// client gives way in the update it got in. Connections without an address
// (in-process links) come in at once and count in no share.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "net/net_address.h"
#include "net/net_settings.h"

namespace ilvo {

// Untrusted clients one address may have at once.
constexpr std::size_t MAX_UNTRUSTED_PER_ADDRESS = 4;

// How long a client just let in keeps the only place of its address against
// a hello from an address that holds none: time enough for an honest login,
// and short of the hello deadline, so that the hello waiting for the place
// gets it before it is denied.
constexpr Duration LOGIN_GRACE = std::chrono::seconds(2);

// How many untrusted clients there may be at once when `free` client slots
// are held by no trusted client: three quarters of them, at least one.
std::size_t untrusted_share(std::size_t free);

class Admission {
public:
    explicit Admission(std::size_t max_clients) : max_clients_(max_clients) {}

    // Puts a hello in the queue and gives its client id, or nothing to deny
    // it: the bytes are not exactly a hello of our protocol, another
    // connection that said its hello holds the id, or trusted clients hold
    // every slot. `since` is when the connection began, for take_overdue.
    std::optional<ClientId> queue(std::span<const std::uint8_t> hello, std::optional<HostAddress> host, Duration since);

    struct Turns {
        std::vector<ClientId> admitted;   // to accept now, in this order
        std::vector<ClientId> displaced;  // untrusted clients to end, whose places the admitted take
        std::vector<ClientId> refused;    // to deny: trusted clients took every slot while they waited
    };
    // Lets waiting hellos in at `now`, oldest first, as far as the limits
    // allow; the others keep their place.
    Turns take_turns(Duration now);
    // The hellos that have waited since `limit` before `now` or longer, out
    // of the queue, to be denied.
    std::vector<ClientId> take_overdue(Duration now, Duration limit);

    // The game trusts the client: it no longer counts against its address
    // or the share.
    void trust(ClientId client);
    // The connection has ended, waiting or not; unknown ids are ignored.
    void forget(ClientId client);

    bool anyone_waiting() const { return !waiting_.empty(); }

private:
    enum class Standing : std::uint8_t { waiting, untrusted, trusted };
    struct Entry {
        std::optional<HostAddress> host;
        Standing standing = Standing::waiting;
        Duration since{};
        Duration admitted_at{};
    };

    // Every slot is held by a client that counts in no share: trusted, or
    // without an address.
    bool full_of_trusted() const;
    std::size_t share() const;
    std::size_t untrusted_of(const HostAddress& host) const;
    // The untrusted client whose place a hello from `host` may take at `now`.
    std::optional<ClientId> place_for(const HostAddress& host, Duration now) const;
    void admit(ClientId client, Entry& entry, Duration now);
    void drop_untrusted(ClientId client, const HostAddress& host);

    std::size_t max_clients_;
    std::unordered_map<ClientId, Entry> entries_;
    std::vector<ClientId> waiting_;  // in the order the hellos came
    // Per address, its untrusted clients in the order they came in.
    std::map<HostAddress, std::deque<ClientId>> untrusted_by_host_;
    std::size_t clients_ = 0;    // let in, trusted or not, with an address or not
    std::size_t untrusted_ = 0;  // let in with an address and not trusted yet
};

}  // namespace ilvo
