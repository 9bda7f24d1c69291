// The server's cost of sending one tick of snapshots: 216 clients on
// loopback, each getting one unreliable packet of a few hundred bytes to
// about 1.2 KB, handed to the layer and put on the wire.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "net/enet_client.h"
#include "net/enet_server.h"

namespace ilvo {
namespace {

constexpr std::size_t CLIENTS = 216;
// Port 0 for the server; the clients take the server's address from `address()` after it is
// created, not from this constant.
constexpr NetAddress LOOPBACK{{127, 0, 0, 1}, 0};
// One tick of 60 Hz: 16,666,667 ns is 1/60 s rounded to the nanosecond.
constexpr Duration TICK = std::chrono::nanoseconds(16'666'667);

struct Network {
    std::unique_ptr<EnetServer> server;
    std::vector<std::unique_ptr<EnetClient>> clients;
    // Counts the ClientDisconnected events that `tick` drains; teardown waits until it equals
    // CLIENTS.
    std::size_t departures = 0;

    // Advances both sides by one step: the server updates and drains its events, then each client
    // updates, empties its unreliable queue and flushes its outgoing packets.
    void tick() {
        (void)server->update(TICK);
        while (auto event = server->next_event()) departures += std::holds_alternative<ClientDisconnected>(*event);
        for (const auto& client : clients) {
            (void)client->update(TICK);
            // The snapshots are read only to empty the queue; their contents are not looked at.
            while (client->receive(NetChannel::Unreliable)) {
            }
            client->send_packets();
        }
    }

    // Runs ticks until `done` holds or ten seconds pass.
    template <class Done>
    bool run_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // The condition is checked before each tick, so one that already holds returns true
            // without ticking, and a timeout returns false.
            if (std::chrono::steady_clock::now() > deadline) return false;
            tick();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
};

void BM_ServerSendsSnapshotsToAllClients(benchmark::State& state) {
    Network network;
    auto server = EnetServer::create(LOOPBACK, CLIENTS);
    if (!server) {
        state.SkipWithError(server.error().c_str());
        return;
    }
    network.server = std::move(*server);
    for (std::size_t i = 0; i < CLIENTS; ++i) {
        // Client ids run 1 to CLIENTS, the same ids that `server->send` uses for snapshot i below.
        auto client = EnetClient::connect(LOOPBACK, network.server->address(), i + 1, "bench");
        if (!client) {
            state.SkipWithError(client.error().c_str());
            return;
        }
        network.clients.push_back(std::move(*client));
    }
    const auto all_connected = [&] {
        for (const auto& client : network.clients) {
            if (!client->is_connected()) return false;
        }
        return true;
    };
    // The handshakes only progress while both sides tick, so this loop drives them until every
    // client reports connected.
    if (!network.run_until(all_connected)) {
        state.SkipWithError("not every client connected");
        return;
    }

    std::vector<Message> snapshots;
    for (std::size_t i = 0; i < CLIENTS; ++i)
        snapshots.push_back(Message(300 + (i * 37) % 901, static_cast<std::uint8_t>(i)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Only the sends and the flush fall inside the manual timing; the tick below runs outside
        // it and lets the clients drain what arrived.
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < CLIENTS; ++i) network.server->send(i + 1, NetChannel::Unreliable, snapshots[i]);
        network.server->send_packets();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Adds every snapshot's full size on each iteration; these totals feed SetBytesProcessed.
        for (const Message& snapshot : snapshots) bytes += snapshot.size();
        network.tick();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["clients"] = static_cast<double>(CLIENTS);

    // Part on good terms, so that no side waits for the other at teardown.
    for (const auto& client : network.clients) client->disconnect();
    // The result is ignored: after ten seconds without every departure, teardown goes ahead
    // anyway.
    network.run_until([&] { return network.departures == CLIENTS; });
}
BENCHMARK(BM_ServerSendsSnapshotsToAllClients)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ilvo
