#pragma once
// Which connections that have said a good hello become clients, and when.
// A client the game does not trust yet (it is still proving who it is)
// holds a client slot without having proven anything, so one address may
// have only a few of them at once, and all of them together only a share of
// the slots that trusted clients leave free. A hello over either waits its
// turn instead of being refused: an honest burst from one address (a class
// behind one router, a load test) gets in as the clients before it are
// trusted.
//
// The waiting hellos take their turns in the order they came, except that
// the hellos of an address that had a client let in within RECENTLY_LET_IN
// go after those of the addresses that had none, or had their last let in
// before it; within an address the order stays. So an address cannot hand a
// place from one of its connections to the next while another address
// waits for it.
//
// When the share is full, a hello from an address that holds none, or two
// fewer than the addresses holding the most, takes the place of the oldest
// untrusted client of those addresses that may give way, so a few addresses
// cannot keep the others out. Where an address holds just one, taking it
// swaps two addresses, and the next hello of the one that lost it would take
// it back long before either login could end; so an address's only client
// gives way only once it has had LOGIN_GRACE since it got in. No client
// gives way in the update it got in. Connections without an address
// (in-process links) come in at once and count in no share.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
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

// How long the waiting hellos of an address that had a client let in go
// after those of other addresses: well past that client's grace, so that an
// address ending the client in the very update its grace runs out still
// cannot hand the place on to its own next hello.
constexpr Duration RECENTLY_LET_IN = 2 * LOGIN_GRACE;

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
    // Lets waiting hellos in at `now`, in their turns, as far as the limits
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
    // The waiting hellos in the order they take their turns: an address's
    // after those of the addresses let in less lately, or not within
    // RECENTLY_LET_IN; among equals in the order they came.
    std::vector<ClientId> turn_order() const;
    // Lets the waiting hello in if the limits allow, at once or in the place
    // of another.
    void take_turn(ClientId client, Duration now, Turns& turns);
    // The untrusted client whose place a hello from `host` may take at `now`.
    std::optional<ClientId> place_for(const HostAddress& host, Duration now) const;
    void admit(ClientId client, Entry& entry, Duration now);
    void drop_untrusted(ClientId client, const HostAddress& host);
    // Forgets the clients let in at `time` or before, for the order of turns.
    void forget_admissions_until(Duration time);

    std::size_t max_clients_;
    std::unordered_map<ClientId, Entry> entries_;
    std::vector<ClientId> waiting_;  // in the order the hellos came
    // Per address, its untrusted clients in the order they came in.
    std::map<HostAddress, std::deque<ClientId>> untrusted_by_host_;
    std::size_t clients_ = 0;    // let in, trusted or not, with an address or not
    std::size_t untrusted_ = 0;  // let in with an address and not trusted yet
    // When each address last had a client let in, within RECENTLY_LET_IN;
    // and every such time in order, to forget them as they age.
    std::map<HostAddress, Duration> last_let_in_;
    std::deque<std::pair<Duration, HostAddress>> let_in_order_;
};

}  // namespace ilvo
