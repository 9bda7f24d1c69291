/*
 * Decides which connections that sent a hello become clients, and when. queue records a decoded
 * hello as waiting, and take_turns lets waiting hellos in, in the order turn_order sets. trust,
 * forget and take_overdue later move entries or remove them. entries_ holds every known id with
 * its standing. waiting_, the per-address untrusted lists and the clients_ and untrusted_ counters
 * mirror it, and admit, drop_untrusted and forget keep them in step. last_let_in_ and
 * let_in_order_ remember recent admissions per address, and each take_turns ages them out before
 * it builds the order.
 */
#include "net/admission.h"

#include <algorithm>

#include "net/hello.h"

namespace ilvo {

// Integer division rounds the quarter down, so the share rounds up. Free 10 gives 10 - 2 = 8, free
// 3 gives all 3, and free 0 still gives 1.
std::size_t untrusted_share(std::size_t free) { return std::max<std::size_t>(1, free - free / 4); }

std::optional<ClientId> Admission::queue(std::span<const std::uint8_t> hello, std::optional<HostAddress> host,
                                         Duration since) {
    const std::optional<Hello> decoded = decode_hello(hello);
    if (!decoded || decoded->protocol_id != NET_PROTOCOL_ID) return std::nullopt;
    // Any standing blocks a repeated id, whether waiting or already let in. Hellos without an
    // address also wait here until the next take_turns.
    if (entries_.contains(decoded->client_id) || full_of_trusted()) return std::nullopt;
    entries_.emplace(decoded->client_id, Entry{host, Standing::waiting, since});
    waiting_.push_back(decoded->client_id);
    return decoded->client_id;
}

Admission::Turns Admission::take_turns(Duration now) {
    // Aged out first so that the order below only sees admissions within RECENTLY_LET_IN of now.
    forget_admissions_until(now - RECENTLY_LET_IN);
    Turns turns;
    // This loops over a copy, so take_turn may erase refused entries. The order is fixed before
    // any admission in this call changes last_let_in_.
    for (const ClientId client : turn_order()) take_turn(client, now, turns);
    // Refused ids have no entry left and admitted ones are no longer waiting. Skipped hellos keep
    // their place in arrival order.
    std::erase_if(waiting_, [&](ClientId client) {
        const auto found = entries_.find(client);
        return found == entries_.end() || found->second.standing != Standing::waiting;
    });
    return turns;
}

// An address that ends its client just before the client's grace runs out
// would otherwise hand the place to its own next hello, ahead of another
// address's that waits for it.
std::vector<ClientId> Admission::turn_order() const {
    // There is nothing to reorder without recent admissions, or when every waiting hello shares
    // one address, those without one included.
    if (waiting_.empty() || last_let_in_.empty()) return waiting_;
    const std::optional<HostAddress>& first = entries_.at(waiting_.front()).host;
    const bool one_address =
        std::ranges::all_of(waiting_, [&](ClientId client) { return entries_.at(client).host == first; });
    if (one_address) return waiting_;
    std::vector<std::pair<Duration, ClientId>> by_last_let_in;
    by_last_let_in.reserve(waiting_.size());
    for (const ClientId client : waiting_) {
        const std::optional<HostAddress>& host = entries_.at(client).host;
        const auto last = host ? last_let_in_.find(*host) : last_let_in_.end();
        // Example: A1, B1 and A2 are waiting, A had a client let in at 10s and B none lately. The
        // keys 10s, min and 10s sort to B1, A1, A2, and stable_sort keeps A1 before A2.
        by_last_let_in.emplace_back(last == last_let_in_.end() ? Duration::min() : last->second, client);
    }
    std::ranges::stable_sort(by_last_let_in, {}, &std::pair<Duration, ClientId>::first);
    std::vector<ClientId> order;
    order.reserve(by_last_let_in.size());
    for (const auto& [last, client] : by_last_let_in) order.push_back(client);
    return order;
}

void Admission::take_turn(ClientId client, Duration now, Turns& turns) {
    Entry& entry = entries_.at(client);
    // A hello without an address needs only a free slot. An addressed one is refused only when
    // trusted clients hold every slot; otherwise it waits or takes an untrusted client's place.
    if (full_of_trusted() || (!entry.host && clients_ >= max_clients_)) {
        turns.refused.push_back(client);
        entries_.erase(client);
        return;
    }
    // At the per-address limit the hello just stays waiting, and no client of its own address is
    // displaced.
    if (entry.host && untrusted_of(*entry.host) >= MAX_UNTRUSTED_PER_ADDRESS) return;
    if (entry.host && (clients_ >= max_clients_ || untrusted_ >= share())) {
        const std::optional<ClientId> place = place_for(*entry.host, now);
        if (!place) return;
        // The displaced client is forgotten before admit, so clients_ and untrusted_ end
        // unchanged.
        forget(*place);
        turns.displaced.push_back(*place);
    }
    admit(client, entry, now);
    turns.admitted.push_back(client);
}

std::vector<ClientId> Admission::take_overdue(Duration now, Duration limit) {
    std::vector<ClientId> overdue;
    std::erase_if(waiting_, [&](ClientId client) {
        // Example: since is 4s, now is 10s and limit is 5s. The hello has waited 6s, so it is
        // taken out.
        if (now - entries_.at(client).since < limit) return false;
        overdue.push_back(client);
        entries_.erase(client);
        return true;
    });
    return overdue;
}

void Admission::trust(ClientId client) {
    const auto found = entries_.find(client);
    // Waiting, trusted and unknown ids are ignored. The slot stays held and now counts as trusted.
    if (found == entries_.end() || found->second.standing != Standing::untrusted) return;
    if (found->second.host) drop_untrusted(client, *found->second.host);
    found->second.standing = Standing::trusted;
}

void Admission::forget(ClientId client) {
    const auto found = entries_.find(client);
    if (found == entries_.end()) return;
    const Entry& entry = found->second;
    if (entry.standing == Standing::waiting) {
        std::erase(waiting_, client);
    } else {
        --clients_;
        if (entry.standing == Standing::untrusted && entry.host) drop_untrusted(client, *entry.host);
    }
    entries_.erase(found);
}

// clients_ - untrusted_ counts trusted clients plus clients without an address, whatever their
// standing.
bool Admission::full_of_trusted() const { return clients_ - untrusted_ >= max_clients_; }

// Only reached after full_of_trusted is false, so free is at least one.
std::size_t Admission::share() const { return untrusted_share(max_clients_ - (clients_ - untrusted_)); }

std::size_t Admission::untrusted_of(const HostAddress& host) const {
    const auto held = untrusted_by_host_.find(host);
    return held == untrusted_by_host_.end() ? 0 : held->second.size();
}

// Of the addresses holding the most untrusted clients, the oldest client
// that may give way, when `host` holds none or at least two fewer: taking
// one from an address that holds just one more would only swap their
// places. Taking an address's only client swaps them all the same, so that
// client first has its grace to finish its login. No client gives way in
// the update it got in: its connection has not even been told.
std::optional<ClientId> Admission::place_for(const HostAddress& host, Duration now) const {
    std::size_t most = 0;
    const Entry* oldest = nullptr;
    std::optional<ClientId> place;
    for (const auto& [address, clients] : untrusted_by_host_) {
        if (clients.size() < most) continue;
        if (clients.size() > most) {
            most = clients.size();
            oldest = nullptr;
            place.reset();
        }
        // Each deque keeps admission order, so its front is that address's earliest admitted
        // client; if the front came in at now, all of them did.
        const Entry& front = entries_.at(clients.front());
        const bool gives_way =
            front.admitted_at < now && (clients.size() > 1 || now - front.admitted_at >= LOGIN_GRACE);
        // Among tied addresses, the fronts are compared by since, the time their connections
        // began.
        if (gives_way && (oldest == nullptr || front.since < oldest->since)) {
            oldest = &front;
            place = clients.front();
        }
    }
    const std::size_t holds = untrusted_of(host);
    // Example: with most at 3, a host holding 1 passes (1 + 2 > 3 is false), while a host holding
    // 2 gets nothing.
    if (holds != 0 && holds + 2 > most) return std::nullopt;
    return place;
}

void Admission::admit(ClientId client, Entry& entry, Duration now) {
    entry.standing = Standing::untrusted;
    entry.admitted_at = now;
    ++clients_;
    // Clients without an address stop here. They get no per-address list, no place in the share
    // and no let-in time, so their admission pushes no address's hellos back in the turn order.
    if (!entry.host) return;
    untrusted_by_host_[*entry.host].push_back(client);
    ++untrusted_;
    last_let_in_[*entry.host] = now;
    // Times are pushed in call order, so while the clock never goes back the deque stays sorted
    // for forget_admissions_until.
    let_in_order_.emplace_back(now, *entry.host);
}

void Admission::forget_admissions_until(Duration time) {
    while (!let_in_order_.empty() && let_in_order_.front().first <= time) {
        const auto& [at, host] = let_in_order_.front();
        // Kept if the address has had another client let in since.
        const auto last = last_let_in_.find(host);
        // Example: A had clients let in at 1s and 3s, and time is 1s. The 1s record is popped, but
        // last_let_in_ keeps 3s.
        if (last != last_let_in_.end() && last->second == at) last_let_in_.erase(last);
        let_in_order_.pop_front();
    }
}

void Admission::drop_untrusted(ClientId client, const HostAddress& host) {
    const auto held = untrusted_by_host_.find(host);
    std::erase(held->second, client);
    // Empty lists are erased, so untrusted_of and place_for see only addresses that hold someone.
    // Callers pass only an untrusted client of this host, so the find above succeeds.
    if (held->second.empty()) untrusted_by_host_.erase(held);
    --untrusted_;
}

}  // namespace ilvo
