#include "net/admission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "net/hello.h"

namespace ilvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Bytes = std::vector<std::uint8_t>;
using Ids = std::vector<ClientId>;

Bytes hello_bytes(ClientId client, std::uint64_t protocol_id = NET_PROTOCOL_ID) {
    const auto bytes = encode_hello({protocol_id, client, make_user_data("ana")});
    return {bytes.begin(), bytes.end()};
}

HostAddress host(std::size_t n) {
    return {10, 0, static_cast<std::uint8_t>(n / 256), static_cast<std::uint8_t>(n % 256)};
}

// An admission and the clients that came to it, by default each hello a
// second after the one before, so that "oldest" is plain.
class Gate {
public:
    explicit Gate(std::size_t max_clients, Duration between_hellos = seconds(1))
        : admission(max_clients), between_hellos_(between_hellos) {}

    ClientId hello_from(std::optional<HostAddress> from) {
        const ClientId client = next_++;
        now += between_hellos_;
        const std::optional<ClientId> queued = admission.queue(hello_bytes(client), from, now);
        EXPECT_EQ(queued, client);
        if (from) host_of[client] = *from;
        return client;
    }
    Ids hellos_from(std::optional<HostAddress> from, std::size_t count) {
        Ids clients;
        for (std::size_t i = 0; i < count; ++i) clients.push_back(hello_from(from));
        return clients;
    }
    // Clients without an address, let in and trusted: players online.
    void trusted_players(std::size_t count) {
        const Ids clients = hellos_from(std::nullopt, count);
        EXPECT_EQ(turns().admitted, clients);
        for (const ClientId client : clients) admission.trust(client);
    }
    Admission::Turns turns() { return admission.take_turns(now); }
    void wait(Duration time) { now += time; }

    Admission admission;
    Duration now{};
    std::map<ClientId, HostAddress> host_of;

private:
    Duration between_hellos_;
    ClientId next_ = 1;
};

TEST(Admission, AHelloNeedsOurProtocolAFreeIdAndAFreeSlot) {
    struct Case {
        const char* name;
        Bytes hello;
        std::optional<ClientId> expected;
    };
    Bytes short_hello = hello_bytes(42);
    short_hello.pop_back();
    const Case cases[] = {
        {"a free id", hello_bytes(42), 42},
        {"client id zero is an id like any other", hello_bytes(0), 0},
        {"the id of a client let in", hello_bytes(1), std::nullopt},
        {"the id of a hello still waiting", hello_bytes(4), std::nullopt},
        {"another protocol", hello_bytes(42, NET_PROTOCOL_ID + 1), std::nullopt},
        {"one byte short", short_hello, std::nullopt},
    };
    for (const Case& c : cases) {
        // Clients 1 to 3 are in and fill the untrusted share of 4 slots;
        // client 4 waits for its turn; one slot is free.
        Gate gate(4);
        gate.hellos_from(host(1), 3);
        gate.turns();
        gate.hello_from(host(1));
        EXPECT_TRUE(gate.turns().admitted.empty());
        EXPECT_EQ(gate.admission.queue(c.hello, host(2), {}), c.expected) << c.name;
    }
}

TEST(Admission, AFullServerDeniesAHelloAndRefusesOneThatWaitedForIt) {
    Gate gate(2);
    gate.trusted_players(1);
    const ClientId in = gate.hello_from(host(1));
    const ClientId waiting = gate.hello_from(host(1));
    Admission::Turns turns = gate.turns();
    EXPECT_EQ(turns.admitted, Ids{in});

    gate.admission.trust(in);
    EXPECT_EQ(gate.admission.queue(hello_bytes(99), host(2), {}), std::nullopt) << "every slot taken";
    turns = gate.turns();
    EXPECT_EQ(turns.refused, Ids{waiting});
    EXPECT_FALSE(gate.admission.anyone_waiting());

    gate.admission.forget(in);
    EXPECT_EQ(gate.admission.queue(hello_bytes(99), host(2), {}), 99u) << "a client left";
}

TEST(Admission, TheUntrustedShareIsThreeQuartersOfTheFreeSlotsAndAtLeastOne) {
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 6}, {88, 66}, {128, 96}};
    for (const auto& [free, share] : cases) EXPECT_EQ(untrusted_share(free), share) << free << " free";
}

// A burst from one address, all in the same update: a few at a time get in,
// the next as soon as the game trusts one, until all are in, in the order
// they came.
TEST(Admission, ABurstFromOneAddressGetsInWholeAFewAtATime) {
    struct Case {
        const char* name;
        std::size_t max_clients;
        std::size_t burst;
    };
    const Case cases[] = {
        {"a class behind one router", 32, 20},
        {"a load test from one machine", 128, 125},
    };
    for (const Case& c : cases) {
        Gate gate(c.max_clients);
        const Ids burst = gate.hellos_from(host(1), c.burst);
        Ids let_in;
        std::size_t rounds = 0;
        while (gate.admission.anyone_waiting() && rounds <= c.burst) {
            const Admission::Turns turns = gate.turns();
            EXPECT_LE(turns.admitted.size(), MAX_UNTRUSTED_PER_ADDRESS) << c.name;
            EXPECT_TRUE(turns.displaced.empty()) << c.name;
            EXPECT_TRUE(turns.refused.empty()) << c.name;
            for (const ClientId client : turns.admitted) {
                let_in.push_back(client);
                gate.admission.trust(client);
            }
            ++rounds;
        }
        EXPECT_EQ(let_in, burst) << c.name;
        EXPECT_EQ(rounds, (c.burst + MAX_UNTRUSTED_PER_ADDRESS - 1) / MAX_UNTRUSTED_PER_ADDRESS) << c.name;
    }
}

// Most slots taken by players online and untrusted clients of many
// addresses (hello, then silence, past their grace): newcomers from another
// address still get in at once, each in the place of the oldest of an
// address holding the most.
TEST(Admission, NewcomersGetInWhenManyAddressesFillTheShare) {
    constexpr std::size_t NEW = 9999;
    struct Case {
        const char* name;
        std::size_t max_clients;
        std::size_t online;
        std::vector<std::size_t> holdings;  // untrusted clients per address
        std::size_t newcomers_from;         // an address of `holdings`, or NEW
        std::size_t newcomers;
        std::size_t admitted;
    };
    std::vector<std::size_t> sixteen_fours_and_a_two(16, 4);
    sixteen_fours_and_a_two.push_back(2);
    const Case cases[] = {
        {"24 addresses holding 4 each, 96 of 128 slots", 128, 0, std::vector<std::size_t>(24, 4), NEW, 3, 3},
        {"40 players online, 17 addresses holding the 66 the free slots allow", 128, 40, sixteen_fours_and_a_two, NEW,
         3, 3},
        {"40 players online, 22 addresses holding 3 each: the third newcomer waits for the first two", 128, 40,
         std::vector<std::size_t>(22, 3), NEW, 3, 2},
        {"6 addresses holding one each of 8 slots: only the first newcomer", 8, 0, std::vector<std::size_t>(6, 1), NEW,
         2, 1},
        {"the share is not full: no one gives up a place", 128, 0, {4, 4}, NEW, 3, 3},
        {"one slot, held by another address", 1, 0, {1}, NEW, 1, 1},
        {"an address holding one less than the most waits", 8, 0, {3, 3}, 1, 1, 0},
        {"an address holding two less than the most takes a place", 8, 0, {4, 2}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Gate gate(c.max_clients);
        gate.trusted_players(c.online);
        std::size_t held = 0;
        for (std::size_t i = 0; i < c.holdings.size(); ++i) held += gate.hellos_from(host(i), c.holdings[i]).size();
        ASSERT_EQ(gate.turns().admitted.size(), held) << c.name;
        gate.wait(LOGIN_GRACE);

        const HostAddress from = c.newcomers_from == NEW ? host(NEW) : host(c.newcomers_from);
        const Ids newcomers = gate.hellos_from(from, c.newcomers);
        const Admission::Turns turns = gate.turns();
        EXPECT_EQ(turns.admitted, Ids(newcomers.begin(), newcomers.begin() + static_cast<std::ptrdiff_t>(c.admitted)))
            << c.name;
        const std::size_t room = untrusted_share(c.max_clients - c.online) - std::min(held, c.max_clients);
        EXPECT_EQ(turns.displaced.size(), c.admitted - std::min(room, c.admitted)) << c.name;
        for (const ClientId client : turns.displaced) EXPECT_NE(gate.host_of.at(client), from) << c.name;
        EXPECT_EQ(gate.admission.anyone_waiting(), c.admitted < c.newcomers) << c.name;
    }
}

// The last free slot, and one address that holds a login in it, or none,
// with hellos waiting and one more at every update as its connections end
// and open again: a login from another address gets in, at once or once the
// flood's login has had its grace or has ended, and keeps its place until it
// ends, whatever the flood's hellos.
TEST(Admission, TheLastFreeSlotGoesToAnotherAddressForItsWholeLogin) {
    constexpr Duration UPDATE = milliseconds(100);
    constexpr Duration LOGIN = milliseconds(500);
    struct Case {
        const char* name;
        std::size_t max_clients;
        std::size_t online;
        // How long the flood's login has held the slot when the newcomer
        // comes; nothing when the flood's first hello comes after it.
        std::optional<Duration> flood_held_for;
        // How long each login of the flood's holds the slot before the flood
        // ends it itself, to hand the slot to its next hello; nothing when
        // it never does.
        std::optional<Duration> flood_ends_logins_after;
        Duration newcomer_waits;
        // Another client of the newcomer's address had the slot for its
        // login just before the flood.
        bool newcomers_address_was_in = false;
    };
    const Case cases[] = {
        {"one slot, the flood's login in it past its grace", 1, 0, LOGIN_GRACE, std::nullopt, Duration::zero()},
        {"a game for two with the host playing", 2, 1, 5 * LOGIN_GRACE, std::nullopt, Duration::zero()},
        {"the flood's login just got in: the newcomer waits out its grace", 1, 0, Duration::zero(), std::nullopt,
         LOGIN_GRACE},
        {"the newcomer finds the slot free, then the flood comes", 1, 0, std::nullopt, std::nullopt, Duration::zero()},
        {"the flood ends each login just before its grace runs out, its next hellos waiting ahead of the newcomer", 1,
         0, Duration::zero(), LOGIN_GRACE - UPDATE, LOGIN_GRACE - UPDATE},
        {"the flood ends each login in the update its grace runs out", 1, 0, UPDATE / 2, LOGIN_GRACE, LOGIN_GRACE},
        {"a game for two, the flood ending each login early", 2, 1, Duration::zero(), LOGIN_GRACE / 2,
         LOGIN_GRACE / 2},
        {"the flood ending each login early, after a login of the newcomer's address", 1, 0, Duration::zero(),
         LOGIN_GRACE - UPDATE, LOGIN_GRACE - UPDATE, true},
    };
    const HostAddress flood = host(1);
    for (const Case& c : cases) {
        Gate gate(c.max_clients, Duration::zero());
        gate.trusted_players(c.online);
        if (c.newcomers_address_was_in) {
            const ClientId before = gate.hello_from(host(2));
            ASSERT_EQ(gate.turns().admitted, Ids{before}) << c.name;
            gate.wait(LOGIN);
            gate.admission.forget(before);
        }
        // The flood's client in the slot, and since when.
        std::optional<std::pair<ClientId, Duration>> flood_in;
        if (c.flood_held_for) {
            gate.hellos_from(flood, MAX_UNTRUSTED_PER_ADDRESS);
            const Ids admitted = gate.turns().admitted;
            ASSERT_EQ(admitted.size(), 1u) << c.name;
            flood_in.emplace(admitted.front(), gate.now);
            gate.wait(*c.flood_held_for);
        }
        const ClientId newcomer = gate.hello_from(host(2));
        const Duration came = gate.now;
        std::optional<Duration> let_in;
        bool trusted = false;
        for (Duration update{}; update < LOGIN_GRACE + 2 * LOGIN; update += UPDATE) {
            if (flood_in && c.flood_ends_logins_after && gate.now - flood_in->second >= *c.flood_ends_logins_after) {
                gate.admission.forget(flood_in->first);
                flood_in.reset();
            }
            const Admission::Turns turns = gate.turns();
            const bool displaced = std::ranges::count(turns.displaced, newcomer) != 0;
            EXPECT_FALSE(displaced) << c.name << ", " << std::chrono::duration_cast<milliseconds>(update).count()
                                    << " ms after it came";
            if (displaced) break;
            if (flood_in && std::ranges::count(turns.displaced, flood_in->first) != 0) flood_in.reset();
            for (const ClientId client : turns.admitted) {
                if (client == newcomer) {
                    let_in = gate.now;
                } else {
                    flood_in.emplace(client, gate.now);
                }
            }
            if (let_in && gate.now - *let_in >= LOGIN) {
                gate.admission.trust(newcomer);
                trusted = true;
                break;
            }
            gate.hello_from(flood);
            gate.wait(UPDATE);
        }
        EXPECT_TRUE(let_in) << c.name;
        if (!let_in) continue;
        EXPECT_EQ(*let_in - came, c.newcomer_waits) << c.name;
        EXPECT_TRUE(trusted) << c.name;
        // Every slot is now held by a client the game trusts.
        const Admission::Turns turns = gate.turns();
        EXPECT_TRUE(turns.admitted.empty()) << c.name;
        EXPECT_FALSE(turns.refused.empty()) << c.name;
        EXPECT_FALSE(gate.admission.anyone_waiting()) << c.name;
    }
}

// A server for two, each slot held by the only client of an address: the
// one that came first got in last, after a wait. A hello from a third
// address takes the place of the oldest of them that has had its grace, and
// waits while neither has had it.
TEST(Admission, TheOnlyClientOfAnAddressGivesWayOnlyOnceItHasHadItsGrace) {
    enum class GivesWay : std::uint8_t { none, came_first, got_in_first };
    struct Case {
        const char* name;
        Duration newcomer_after;  // the last of the two got in
        GivesWay gives_way;
    };
    const Case cases[] = {
        {"both within their grace: the hello waits", LOGIN_GRACE / 4, GivesWay::none},
        {"only the one that got in first is past its grace", LOGIN_GRACE / 2, GivesWay::got_in_first},
        {"both past their grace: the one that came first", LOGIN_GRACE, GivesWay::came_first},
    };
    for (const Case& c : cases) {
        Gate gate(2, Duration::zero());
        gate.wait(LOGIN_GRACE / 2);
        const Ids first = gate.hellos_from(host(1), 3);
        ASSERT_EQ(gate.turns().admitted, Ids(first.begin(), first.begin() + 2)) << c.name;
        gate.wait(LOGIN_GRACE / 2);
        // Another address takes the place of the first's oldest; the first's
        // third hello waits for one of the first's to end.
        const ClientId got_in_first = gate.hello_from(host(2));
        ASSERT_EQ(gate.turns().displaced, Ids{first[0]}) << c.name;
        gate.wait(LOGIN_GRACE / 2);
        gate.admission.forget(first[1]);
        const ClientId came_first = first[2];
        ASSERT_EQ(gate.turns().admitted, Ids{came_first}) << c.name;

        gate.wait(c.newcomer_after);
        const ClientId newcomer = gate.hello_from(host(3));
        const Admission::Turns turns = gate.turns();
        switch (c.gives_way) {
            case GivesWay::none:
                EXPECT_TRUE(turns.admitted.empty()) << c.name;
                EXPECT_TRUE(turns.displaced.empty()) << c.name;
                break;
            case GivesWay::came_first:
            case GivesWay::got_in_first:
                EXPECT_EQ(turns.admitted, Ids{newcomer}) << c.name;
                EXPECT_EQ(turns.displaced, Ids{c.gives_way == GivesWay::came_first ? came_first : got_in_first})
                    << c.name;
                break;
        }
    }
}

TEST(Admission, APlaceIsTakenFromTheOldestOfTheAddressHoldingTheMost) {
    Gate gate(8);
    const Ids first = gate.hellos_from(host(1), 2);
    const Ids second = gate.hellos_from(host(2), 4);
    gate.turns();
    gate.hello_from(host(3));
    EXPECT_EQ(gate.turns().displaced, Ids{second.front()});
    gate.hello_from(host(3));
    EXPECT_EQ(gate.turns().displaced, Ids{second[1]}) << "3 against 1 before it";
    gate.hello_from(host(4));
    EXPECT_EQ(gate.turns().displaced, Ids{first.front()}) << "2, 2 and 2: the oldest gives way";
}

// Hellos of three addresses in one update, the last over the share: it
// takes no place of a client let in in that same update, whose connection
// has not been told yet, but one at the next update.
TEST(Admission, AClientGivesWayNoSoonerThanTheUpdateAfterItGotIn) {
    Gate gate(8, Duration::zero());
    Ids share = gate.hellos_from(host(1), MAX_UNTRUSTED_PER_ADDRESS);
    const Ids second = gate.hellos_from(host(2), 2);
    share.insert(share.end(), second.begin(), second.end());
    const ClientId over = gate.hello_from(host(3));
    Admission::Turns turns = gate.turns();
    EXPECT_EQ(turns.admitted, share);
    EXPECT_TRUE(turns.displaced.empty());

    gate.wait(milliseconds(100));
    turns = gate.turns();
    EXPECT_EQ(turns.admitted, Ids{over});
    EXPECT_EQ(turns.displaced, Ids{share.front()});
}

TEST(Admission, AClientThatLeavesOrIsTrustedMakesRoomForTheNextOfItsAddress) {
    struct Case {
        const char* name;
        void (*leave)(Admission&, ClientId);
    };
    const Case cases[] = {
        {"trusted", [](Admission& admission, ClientId client) { admission.trust(client); }},
        {"gone", [](Admission& admission, ClientId client) { admission.forget(client); }},
    };
    for (const Case& c : cases) {
        Gate gate(32);
        const Ids burst = gate.hellos_from(host(1), MAX_UNTRUSTED_PER_ADDRESS + 2);
        gate.turns();
        EXPECT_TRUE(gate.turns().admitted.empty()) << c.name;
        c.leave(gate.admission, burst[1]);
        EXPECT_EQ(gate.turns().admitted, Ids{burst[MAX_UNTRUSTED_PER_ADDRESS]}) << c.name;
        // A hello that gives up waiting never gets in.
        gate.admission.forget(burst.back());
        c.leave(gate.admission, burst[2]);
        EXPECT_TRUE(gate.turns().admitted.empty()) << c.name;
        EXPECT_FALSE(gate.admission.anyone_waiting()) << c.name;
    }
}

TEST(Admission, HellosThatWaitedUntilTheDeadlineAreTakenOut) {
    Gate gate(32);
    const Ids burst = gate.hellos_from(host(1), MAX_UNTRUSTED_PER_ADDRESS + 3);
    gate.turns();
    // The first waiting hello came at second 5, the next at 6 and 7.
    const Duration now = seconds(MAX_UNTRUSTED_PER_ADDRESS + 1) + seconds(5);
    EXPECT_EQ(gate.admission.take_overdue(now, seconds(5)), Ids{burst[MAX_UNTRUSTED_PER_ADDRESS]});
    EXPECT_EQ(gate.admission.take_overdue(now, seconds(5)), Ids{}) << "taken out once";
    gate.admission.forget(burst.front());
    EXPECT_EQ(gate.turns().admitted, Ids{burst[MAX_UNTRUSTED_PER_ADDRESS + 1]});
}

// In-process links have no address: they come in at once, as many as there
// are slots, and take no untrusted client's place.
TEST(Admission, LinksWithoutAnAddressComeInAtOnceUpToTheSlots) {
    Gate gate(8);
    const Ids links = gate.hellos_from(std::nullopt, 8);
    const Admission::Turns turns = gate.turns();
    EXPECT_EQ(turns.admitted, links);
    EXPECT_TRUE(turns.displaced.empty());
    EXPECT_EQ(gate.admission.queue(hello_bytes(99), std::nullopt, {}), std::nullopt);
}

}  // namespace
}  // namespace ilvo
